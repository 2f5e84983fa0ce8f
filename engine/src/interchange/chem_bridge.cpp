/*
 * Carries drawings out to a layout library as text records and turns its answers into changed
 * drawings, fragments, molfiles and notices. Clean-up takes two calls: cleanUpJobs writes one
 * record per molecule, and applyCleanUp takes the answers, index for index with the jobs, fits
 * each layout over the old drawing and refuses those that would change stereo or tangle the bonds.
 * Label expansion follows the same pattern through expansionJob and applyExpansionJob. Map numbers
 * in the records, counted from 1, tie the library's atoms back to the drawing's. Edits give new
 * documents and leave the one passed in as it was.
 */
#include "interchange/chem_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "interchange/open_geometry.h"
#include "interchange/structure_record.h"
#include "model/atom_graph.h"
#include "model/fragments.h"

namespace quorix::interchange {

using model::Point;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Used when the style's bond length is 0; a length of 0 would scale a clean-up layout down to a
// single point.
constexpr double kFallbackBondLength = 40;

double bondLengthOf(const model::Document& doc) {
  return doc.style.bondLength == 0 ? kFallbackBondLength : doc.style.bondLength;
}

// Map number -> index in the answer record.
std::unordered_map<int, std::size_t> byMap(const RecordRead& read) {
  std::unordered_map<int, std::size_t> out;
  // Atoms without a positive map number are left out, and where a number repeats, emplace keeps
  // the first atom that has it.
  for (std::size_t i = 0; i < read.maps.size(); ++i)
    if (read.maps[i] > 0) out.emplace(read.maps[i], i);
  return out;
}

}  // namespace

// Finds the turn, in steps of 30 degrees and with or without a mirror flip, that puts the new
// points closest to the old ones, then shifts the whole onto the old centre. Only ids present in
// both lists decide the fit, but each point of fresh is moved by it. With no id in common both
// centres stay 0, each cost is 0 and the first try wins, so the points come back where they were.
RigidFit bestRigidFit(const std::vector<std::pair<std::string, Point>>& fresh,
                      const std::vector<std::pair<std::string, Point>>& old) {
  // The keys are views into the strings of old, which outlive the map. An id given twice keeps its
  // first place.
  std::unordered_map<std::string_view, Point> oldById;
  for (const auto& [id, p] : old) oldById.emplace(id, p);
  std::vector<std::pair<Point, Point>> common;  // new, old
  for (const auto& [id, p] : fresh) {
    auto it = oldById.find(id);
    if (it != oldById.end()) common.emplace_back(p, it->second);
  }
  Point cn, co;
  for (const auto& [n, o] : common) {
    cn.x += n.x, cn.y += n.y, co.x += o.x, co.y += o.y;
  }
  // At least 1, so that an empty common list does not divide by zero.
  double count = std::max<double>(static_cast<double>(common.size()), 1);
  cn = {cn.x / count, cn.y / count};
  co = {co.x / count, co.y / count};

  // Mirrors first, by negating x, and turns afterwards about the origin, so the centre must be
  // subtracted beforehand. (1, 0) mirrored and turned by 90 degrees goes to (-1, 0) and then to
  // (0, -1).
  auto turn = [](Point p, bool mirrored, double angle) {
    double x = mirrored ? -p.x : p.x;
    return Point{x * std::cos(angle) - p.y * std::sin(angle),
                 x * std::sin(angle) + p.y * std::cos(angle)};
  };
  bool bestMirrored = false;
  double bestAngle = 0;
  double bestCost = INFINITY;
  for (int m = 0; m < 2; ++m) {
    for (int s = 0; s < 12; ++s) {
      double angle = s * 30 * kPi / 180;
      double cost = 0;
      for (const auto& [n, o] : common) {
        Point t = turn({n.x - cn.x, n.y - cn.y}, m == 1, angle);
        double dx = t.x - (o.x - co.x), dy = t.y - (o.y - co.y);
        cost += dx * dx + dy * dy;
      }
      // Breaks near ties towards the plainest change: mirroring adds 2 percent and each step of 30
      // degrees 0.01 percent. Without a mirror the factor is at most 1.0011 (s = 11), with one at
      // least 1.02, so at equal distances a plain turn beats a mirrored one. A cost of 0 stays 0
      // under the factor, and there the strict comparison keeps the earliest try.
      cost *= 1 + (m == 1 ? 0.02 : 0) + s * 0.0001;
      if (cost < bestCost) {
        bestCost = cost;
        bestMirrored = m == 1;
        bestAngle = angle;
      }
    }
  }
  RigidFit fit;
  // applyCleanUp needs this to swap wedges and hashes, as mirroring the plane reverses what each
  // of them says.
  fit.mirrored = bestMirrored;
  for (const auto& [id, p] : fresh) {
    Point t = turn({p.x - cn.x, p.y - cn.y}, bestMirrored, bestAngle);
    fit.placed.emplace_back(id, Point{t.x + co.x, t.y + co.y});
  }
  return fit;
}

namespace {

// A wavy bond is no mark here: it leaves a geometry open, and applyCleanUp treats it apart.
bool isMark(model::BondStereo stereo) {
  return stereo == model::BondStereo::Wedge || stereo == model::BondStereo::Hash;
}

// Whether a point lies off the line from `from` through `toward`, as the
// layout's check reads a side (more than about six degrees off it).
bool offLine(Point from, Point toward, Point point) {
  double dx = toward.x - from.x, dy = toward.y - from.y;
  double ux = point.x - from.x, uy = point.y - from.y;
  // The cross product divided by both lengths is the sine of the angle, so 0.1 means about 5.7
  // degrees. A point straight behind `from` is on the line as much as one ahead of it, and so is a
  // point that coincides with `from`.
  double size = std::hypot(dx, dy) * std::hypot(ux, uy);
  return size > 0 && std::abs(dx * uy - dy * ux) >= 0.1 * size;
}

// Whether a terminal hydrogen alone gives a double bond at its atom its
// geometry: the atom's other neighbours are drawn on the double bond's line.
// Left out of the layout, it would leave the geometry unstated, and the
// layout free to draw either.
bool givesGeometry(const model::Document& doc, const std::string& id, const std::string& atom) {
  const model::Atom* h = doc.atoms.find(id);
  const model::Atom* centre = doc.atoms.find(atom);
  if (!h || !centre) return false;
  Point at{centre->x, centre->y};
  auto around = model::neighborsOf(doc, atom);
  for (const model::Neighbor& d : around) {
    const model::Bond* bond = doc.bonds.find(d.bond);
    const model::Atom* far = doc.atoms.find(d.atom);
    if (!bond || !far || bond->order != 2) continue;
    Point toward{far->x, far->y};
    // A hydrogen on the double bond's own line shows no side, so nothing is lost for this bond
    // when it goes.
    if (!offLine(at, toward, {h->x, h->y})) continue;
    bool told = false;
    for (const model::Neighbor& o : around) {
      const model::Atom* other = doc.atoms.find(o.atom);
      if (other && o.atom != id && o.atom != d.atom && offLine(at, toward, {other->x, other->y}))
        told = true;
    }
    // One double bond that depends on the hydrogen is enough; a centre with several has each
    // tested in turn.
    if (!told) return true;
  }
  return false;
}

// Whether Clean Up leaves the hydrogen out of the layout (see
// model::takeOutHydrogens): a plain terminal hydrogen on a plain bond, or
// with a wedge or hash that its centre's other three bonds can carry instead;
// never one that alone gives a double bond its geometry.
bool hiddenForLayout(const model::Document& doc, const std::string& id) {
  if (!model::isHideableHydrogen(doc, id)) return false;
  // The hydrogen is terminal at this point, so its first neighbour is its only one.
  const model::Neighbor& n = model::neighborsOf(doc, id).front();
  if (givesGeometry(doc, id, n.atom)) return false;
  const model::Bond* bond = doc.bonds.find(n.bond);
  if (bond->stereo == model::BondStereo::None) return true;
  // The count of 4 includes the hydrogen and so leaves three bonds to take over the mark. The mark
  // must start at the centre (bond->a), since its narrow end tells which atom it describes.
  return isMark(bond->stereo) && bond->a == n.atom && model::neighborsOf(doc, n.atom).size() == 4;
}

// The bonds among a molecule's atoms, each once, in the order they are met.
std::vector<const model::Bond*> bondsAmong(const model::Document& doc, const model::IdList& atoms) {
  std::unordered_set<std::string_view> inside(atoms.begin(), atoms.end());
  std::unordered_set<std::string_view> seen;
  std::vector<const model::Bond*> out;
  for (const std::string& id : atoms)
    for (const model::Neighbor& n : model::neighborsOf(doc, id)) {
      // insert reports false for a bond already met from its other end. A bond that leads out of
      // the list is dropped.
      if (!inside.count(n.atom) || !seen.insert(n.bond).second) continue;
      if (const model::Bond* b = doc.bonds.find(n.bond)) out.push_back(b);
    }
  return out;
}

// A grid cell of a coordinate, kept within 32 bits.
std::int64_t cellOf(double v, double size) {
  double c = std::floor(v / size);
  // The limits keep the cast in range and leave room within 32 bits for the neighbouring cells at
  // plus or minus 1. Points beyond them share an edge cell, which adds candidates but no false
  // hits, as the grid only picks what is then measured exactly.
  return static_cast<std::int64_t>(std::clamp(c, -2.0e9, 2.0e9));
}

std::uint64_t cellKey(std::int64_t x, std::int64_t y) {
  // Each half passes through uint32 so that a negative y cannot spread its sign bits over x: (0,
  // -1) becomes 0x00000000FFFFFFFF.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
         static_cast<std::uint32_t>(y);
}

// Pairs of points closer than `limit`.
int overlapsOf(const std::vector<Point>& points, double limit) {
  // Written as !(limit > 0) so that NaN is turned away too.
  if (!(limit > 0) || !std::isfinite(limit)) return 0;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> grid;
  for (std::size_t i = 0; i < points.size(); ++i)
    grid[cellKey(cellOf(points[i].x, limit), cellOf(points[i].y, limit))].push_back(i);
  int count = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::int64_t cx = cellOf(points[i].x, limit), cy = cellOf(points[i].y, limit);
    // With cells as wide as the limit, two points closer than that lie at most one cell apart each
    // way, so these nine cells hold all partners. The test j > i counts a pair once and keeps a
    // point from meeting itself.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = grid.find(cellKey(cx + dx, cy + dy));
        if (it == grid.end()) continue;
        for (std::size_t j : it->second)
          if (j > i && model::distance(points[i], points[j]) < limit) ++count;
      }
  }
  return count;
}

// Pairs of bonds that share no atom and whose segments properly intersect.
int crossingsOf(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& bonds,
                double cell) {
  if (!(cell > 0) || !std::isfinite(cell)) return 0;
  // A tolerance for an area, hence the square of the cell size. A point nearly on the other bond's
  // line gets side 0, which makes the product 0, so bonds that merely touch are no crossing.
  double eps = 1e-9 * cell * cell;
  auto side = [&](Point a, Point b, Point c) {
    double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return v > eps ? 1 : v < -eps ? -1 : 0;
  };
  auto cross = [&](std::size_t i, std::size_t j) {
    auto [a, b] = bonds[i];
    auto [c, d] = bonds[j];
    if (a == c || a == d || b == c || b == d) return false;
    const Point &p = points[a], &q = points[b], &r = points[c], &s = points[d];
    return side(p, q, r) * side(p, q, s) < 0 && side(r, s, p) * side(r, s, q) < 0;
  };
  struct Box {
    std::int64_t x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  std::vector<std::size_t> longBonds;
  std::vector<bool> isLong(bonds.size(), false);
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> grid;
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    const Point &p = points[bonds[i].first], &q = points[bonds[i].second];
    Box box{cellOf(std::min(p.x, q.x), cell), cellOf(std::min(p.y, q.y), cell),
            cellOf(std::max(p.x, q.x), cell), cellOf(std::max(p.y, q.y), cell)};
    boxes.push_back(box);
    // A bond across many cells is checked against every bond instead.
    if ((box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1) > 64) {
      isLong[i] = true;
      longBonds.push_back(i);
      continue;
    }
    for (std::int64_t x = box.x0; x <= box.x1; ++x)
      for (std::int64_t y = box.y0; y <= box.y1; ++y) grid[cellKey(x, y)].push_back(i);
  }
  int count = 0;
  for (const auto& [key, members] : grid) {
    for (std::size_t m = 0; m < members.size(); ++m)
      for (std::size_t n = m + 1; n < members.size(); ++n) {
        std::size_t i = members[m], j = members[n];
        // Counted once: in the cell of the low corner of the boxes' overlap.
        std::int64_t x = std::max(boxes[i].x0, boxes[j].x0), y = std::max(boxes[i].y0, boxes[j].y0);
        // Two bonds may share several cells, but the corner cell lies in both boxes and is visited
        // once, so the pair is tested there and skipped elsewhere. Boxes from (0, 0) to (2, 2) and
        // from (1, 1) to (3, 3) are tested in cell (1, 1).
        if (cellKey(x, y) != key) continue;
        count += cross(i, j);
      }
  }
  // Long bonds are not on the grid. A long and a short bond meet here once, from the long one's
  // side; two long bonds count only for j > i.
  for (std::size_t i : longBonds)
    for (std::size_t j = 0; j < bonds.size(); ++j)
      if (j != i && (!isLong[j] || j > i)) count += cross(i, j);
  return count;
}

// Whether every wavy bond among the atoms is still drawn wavy: each one
// leaves a double bond's geometry open, and a layout must not settle it.
bool keepsWavyBonds(const model::Document& before, const model::Document& after,
                    const model::IdList& atoms) {
  for (const model::Bond* bond : bondsAmong(before, atoms)) {
    if (bond->stereo != model::BondStereo::Wavy) continue;
    const model::Bond* now = after.bonds.find(bond->id);
    // A bond that is gone from the new drawing counts as no longer wavy.
    if (!now || now->stereo != model::BondStereo::Wavy) return false;
  }
  return true;
}

// How far apart atoms of two molecules stay after a clean-up, in bond lengths.
constexpr double kApartBondLengths = 0.8;

// The shift of each laid-out molecule (its atoms, at the places of its
// drawing `laid`) that keeps it off the other molecules: those left as they
// are and those laid out before it. A molecule that its new layout puts
// within `kApartBondLengths` of another's atoms moves away from them, in
// steps of half a bond, along the line from their centre to its own. Two
// molecules that touched before the clean-up may touch after it.
std::vector<Point> apartFromOthers(
    const model::Document& doc,
    const std::vector<std::pair<const model::Document*, model::IdList>>& molecules) {
  // With a bond length of 40, atoms of different molecules should stay 32 apart, and a blocked
  // molecule moves in steps of 20.
  double length = bondLengthOf(doc);
  double limit = kApartBondLengths * length;
  std::unordered_set<std::string> laidOut;
  for (const auto& [laid, atoms] : molecules) laidOut.insert(atoms.begin(), atoms.end());
  // Atoms placed so far, on a grid of cells `limit` wide.
  std::unordered_map<std::uint64_t, std::vector<Point>> grid;
  auto add = [&](Point p) { grid[cellKey(cellOf(p.x, limit), cellOf(p.y, limit))].push_back(p); };
  // The atoms of others within the limit of a point.
  auto near = [&](Point p, std::vector<Point>& out) {
    std::int64_t cx = cellOf(p.x, limit), cy = cellOf(p.y, limit);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = grid.find(cellKey(cx + dx, cy + dy));
        if (it == grid.end()) continue;
        for (const Point& q : it->second)
          if (model::distance(p, q) < limit) out.push_back(q);
      }
  };
  // Atoms that stay put go in first. Laid-out ones join at the end of their own turn, so a later
  // molecule makes way for an earlier one and the order of the list matters.
  for (const auto& a : doc.atoms)
    if (!laidOut.count(a->id) && std::isfinite(a->x) && std::isfinite(a->y)) add({a->x, a->y});
  std::vector<Point> shifts;
  for (const auto& [laid, atoms] : molecules) {
    std::vector<Point> before, after;
    for (const std::string& id : atoms) {
      const model::Atom* was = doc.atoms.find(id);
      const model::Atom* now = laid->atoms.find(id);
      if (was && now && std::isfinite(now->x) && std::isfinite(now->y)) {
        before.push_back({was->x, was->y});
        after.push_back({now->x, now->y});
      }
    }
    auto blockers = [&](const std::vector<Point>& points, Point shift) {
      std::vector<Point> out;
      for (const Point& p : points) near({p.x + shift.x, p.y + shift.y}, out);
      return out;
    };
    Point shift{0, 0};
    std::vector<Point> hit = blockers(after, shift);
    // Molecules that already touched as drawn are the chemist's to part.
    if (!hit.empty() && blockers(before, shift).empty()) {
      Point centre{0, 0}, theirs{0, 0};
      for (const Point& p : after)
        centre = {centre.x + p.x / after.size(), centre.y + p.y / after.size()};
      // An atom near two points of the molecule is in hit twice and weighs twice here, which draws
      // this centre towards where the contact is densest.
      for (const Point& q : hit)
        theirs = {theirs.x + q.x / hit.size(), theirs.y + q.y / hit.size()};
      Point away{centre.x - theirs.x, centre.y - theirs.y};
      double d = std::hypot(away.x, away.y);
      // Centres that coincide give no direction, so the molecule goes along x.
      away = d > 1e-9 ? Point{away.x / d, away.y / d} : Point{1, 0};
      // The direction stays fixed and the shift is worked out afresh for each step, so the first
      // multiple that clears all the blockers is taken. 400 steps reach 200 bond lengths; after
      // that the last shift is kept.
      for (int step = 1; step <= 400 && !hit.empty(); ++step) {
        shift = {away.x * 0.5 * length * step, away.y * 0.5 * length * step};
        hit = blockers(after, shift);
      }
    }
    // Added at the shifted places, so that the next molecules keep clear of where this one ends
    // up.
    for (const Point& p : after) add({p.x + shift.x, p.y + shift.y});
    shifts.push_back(shift);
  }
  return shifts;
}

// Takes its argument by value because it sorts it. An even count averages the middle two: 1, 2, 4,
// 9 gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t k = values.size() / 2;
  return values.size() % 2 ? values[k] : (values[k - 1] + values[k]) / 2;
}

}  // namespace

// Counts crossing bonds and overlapping atoms in the drawing of the given atoms. The thresholds
// come from the drawing's own median bond length, so that applyCleanUp can compare the counts
// before and after a layout even if the two differ in scale.
Tangles tanglesOf(const model::Document& doc, const model::IdList& atoms) {
  std::vector<Point> points;
  std::vector<bool> hydrogen;
  std::unordered_map<std::string_view, int> index;
  for (const std::string& id : atoms) {
    const model::Atom* a = doc.atoms.find(id);
    // An id listed twice would overlap with itself, and a coordinate that is not finite has no
    // grid cell. Both are skipped, and bonds to an atom without an index drop out below.
    if (!a || index.count(id) || !std::isfinite(a->x) || !std::isfinite(a->y)) continue;
    index.emplace(id, static_cast<int>(points.size()));
    points.push_back({a->x, a->y});
    hydrogen.push_back(a->el == "H" && !a->label);
  }
  std::vector<std::pair<int, int>> bonds;
  std::vector<double> heavy, all;
  for (const model::Bond* b : bondsAmong(doc, atoms)) {
    auto i = index.find(b->a), j = index.find(b->b);
    if (i == index.end() || j == index.end()) continue;
    bonds.emplace_back(i->second, j->second);
    double length = model::distance(points[i->second], points[j->second]);
    all.push_back(length);
    if (!hydrogen[i->second] && !hydrogen[j->second]) heavy.push_back(length);
  }
  // The length comes from bonds without a hydrogen, or from all bonds when there are none of
  // those, as in methane with its four hydrogens drawn.
  double length = median(heavy.empty() ? all : heavy);
  // Atoms without bonds, or all on one spot, give a median too small to serve as a cell size.
  if (!(length > 1e-9)) length = bondLengthOf(doc);
  // With bonds of 40, two atoms closer than 12 count as overlapping.
  return {crossingsOf(points, bonds, length), overlapsOf(points, 0.3 * length)};
}

// Writes one layout record for each molecule the selection touches, or for each in the document
// when nothing is selected. A molecule is taken whole even if only one of its atoms is selected,
// and single atoms are passed over, having nothing to lay out. The jobs share one drawing without
// the hidden hydrogens, and each carries its own hydrogens with their bonds so that applyCleanUp
// can put them back.
std::vector<LayoutJob> cleanUpJobs(const model::DocumentPtr& doc, const model::Selection& selection) {
  bool everything =
      selection.atoms.empty() && selection.bonds.empty() && selection.objects.empty();
  model::IdList concerned;
  if (everything) {
    for (const auto& a : doc->atoms) concerned.push_back(a->id);
  } else {
    concerned = model::selectionAtoms(*doc, selection).ids();
  }
  std::unordered_set<std::string> done;
  std::vector<std::vector<std::string>> molecules;
  model::IdList hydrogens;
  for (const std::string& id : concerned) {
    // The whole molecule was marked when its first atom came up, so its other atoms do not start a
    // second job.
    if (done.count(id)) continue;
    std::vector<std::string> molecule = model::connectedAtoms(*doc, id);
    for (const std::string& member : molecule) done.insert(member);
    if (molecule.size() < 2) continue;
    for (const std::string& member : molecule)
      if (hiddenForLayout(*doc, member)) hydrogens.push_back(member);
    molecules.push_back(std::move(molecule));
  }
  // The hydrogens of all the molecules go in one edit, so the jobs point at the same drawing and
  // applyCleanUp can handle them as one group.
  model::DocumentPtr drawing = hydrogens.empty() ? doc : model::takeOutHydrogens(doc, hydrogens);
  std::vector<LayoutJob> jobs;
  RecordOptions options;
  options.mapAtoms = true;
  for (const std::vector<std::string>& molecule : molecules) {
    LayoutJob job;
    job.drawing = drawing;
    model::IdList laid;
    for (const std::string& id : molecule) {
      // An atom the drawing lacks is one of the hydrogens just taken out. Its atom and bond are
      // copied from the original document, which still has them.
      if (drawing->atoms.find(id)) {
        laid.push_back(id);
        continue;
      }
      const model::Neighbor& n = model::neighborsOf(*doc, id).front();
      job.hydrogens.push_back({*doc->atoms.find(id), *doc->bonds.find(n.bond)});
    }
    RecordWrite w = writeStructureRecord(*drawing, laid, options);
    // The order reported by the writer is kept because applyCleanUp reads map number k as atoms[k
    // - 1].
    job.atoms = std::move(w.order);
    job.record = std::move(w.text);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// Works in stages: fit each answer over the old drawing, place it in a copy, repair or refuse its
// stereo marks, put the hydrogens back, refuse lost wavy bonds and new tangles, then move the
// accepted molecules clear of the others and write them into doc. Molecules are judged one by one,
// so a refused one does not hold back the rest. When none is accepted, result.doc is the document
// passed in.
CleanUpResult applyCleanUp(const model::DocumentPtr& doc, const std::vector<LayoutJob>& jobs,
                           const std::vector<std::optional<std::string>>& answers) {
  struct Laid {
    const LayoutJob* job;
    std::vector<std::pair<std::string, Point>> places;
    // Bonds to revise: drawing atoms (narrow end first) and wedge (true) or hash.
    std::vector<std::pair<std::pair<std::string, std::string>, bool>> stereo;
    bool failed = false;
  };
  std::vector<Laid> laid;
  CleanUpResult result{doc, 0, 0, 0};
  double length = bondLengthOf(*doc);
  for (std::size_t j = 0; j < jobs.size() && j < answers.size(); ++j) {
    // A missing or unreadable answer skips its molecule without adding to a count, so
    // cleanUpNotice does not mention it.
    if (!answers[j]) continue;
    RecordReadResult read = readStructureRecord(*answers[j]);
    if (!read.ok()) continue;
    // A layout that would draw a stereo centre or a double bond otherwise
    // than the drawing has it would change the molecule: it stays as drawn.
    if (read.value->undrawnBonds > 0 || read.value->undrawnCentres > 0) {
      ++result.unchanged;
      continue;
    }
    const LayoutJob& job = jobs[j];
    const model::Document& drawn = job.drawing ? *job.drawing : *doc;
    // Library atom index -> drawing atom.
    std::vector<const std::string*> drawing(read.value->fragment.atoms.size(), nullptr);
    std::unordered_set<std::size_t> matched;
    for (std::size_t i = 0; i < read.value->maps.size(); ++i) {
      int map = read.value->maps[i];
      // Library atoms without a usable map number keep a null entry and are passed over from here
      // on. Map 3 stands for job.atoms[2].
      if (map < 1 || static_cast<std::size_t>(map) > job.atoms.size()) continue;
      drawing[i] = &job.atoms[static_cast<std::size_t>(map - 1)];
      matched.insert(static_cast<std::size_t>(map - 1));
    }
    // Each atom of the job must be in the answer, as a partial layout would leave some atoms at
    // their old places among moved ones. Being a set, matched does not let a repeated number hide
    // a missing one.
    if (matched.size() != job.atoms.size()) continue;
    // Brings the answer to the drawing's scale: a mean bond of 1.5 and a style length of 40 give a
    // factor of about 26.7.
    double scale = length / read.value->meanBondLength;
    std::vector<std::pair<std::string, Point>> fresh, old;
    for (std::size_t i = 0; i < drawing.size(); ++i) {
      if (!drawing[i]) continue;
      const model::Atom& a = read.value->fragment.atoms[i];
      fresh.emplace_back(*drawing[i], Point{a.x * scale, a.y * scale});
      const model::Atom* now = drawn.atoms.find(*drawing[i]);
      if (now) old.emplace_back(*drawing[i], Point{now->x, now->y});
    }
    RigidFit fit = bestRigidFit(fresh, old);
    Laid entry{&job, {}, {}};
    for (auto& [id, p] : fit.placed)
      if (std::isfinite(p.x) && std::isfinite(p.y)) entry.places.emplace_back(id, p);
    std::unordered_map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < read.value->fragment.atoms.size(); ++i)
      indexOf.emplace(read.value->fragment.atoms[i].id, i);
    for (const model::Bond& b : read.value->fragment.bonds) {
      if (!isMark(b.stereo)) continue;
      const std::string* da = drawing[indexOf[b.a]];
      const std::string* db = drawing[indexOf[b.b]];
      if (!da || !db) continue;
      // A mirrored layout swaps the marks. A hash in one gives false != true, which is a wedge.
      bool wedge = (b.stereo == model::BondStereo::Wedge) != fit.mirrored;
      entry.stereo.push_back({{*da, *db}, wedge});
    }
    if (!entry.places.empty()) laid.push_back(std::move(entry));
  }
  if (laid.empty()) return result;

  // Each molecule laid out on the drawing it was written from (the one of
  // its jobs; all alike when they come from one call of cleanUpJobs).
  std::vector<std::pair<const Laid*, model::DocumentPtr>> accepted;
  // From here on laid must not grow: members and accepted hold pointers to its entries, which
  // adding another could leave dangling.
  std::vector<model::DocumentPtr> drawings;
  for (const Laid& l : laid) {
    model::DocumentPtr d = l.job->drawing ? l.job->drawing : doc;
    if (std::find(drawings.begin(), drawings.end(), d) == drawings.end()) drawings.push_back(d);
  }
  for (const model::DocumentPtr& drawing : drawings) {
    std::vector<Laid*> members;
    for (Laid& l : laid)
      if ((l.job->drawing ? l.job->drawing : doc) == drawing) members.push_back(&l);
    // The atoms where the library put them, its wedges and hashes on the
    // bonds it marked, the other marks of its centres taken off; the marks of
    // centres it gave none stay (per molecule, those centres).
    std::vector<model::IdSet> keptCentres(members.size());
    model::DocumentPtr placed = model::editDocument(drawing, [&](model::DocumentDraft& d) {
      for (std::size_t m = 0; m < members.size(); ++m) {
        const Laid& l = *members[m];
        for (const auto& [id, p] : l.places) {
          const model::Atom* atom = d.atom(id);
          if (!atom) continue;
          model::Atom moved = *atom;
          moved.x = p.x;
          moved.y = p.y;
          d.putAtom(std::move(moved));
        }
        std::unordered_set<std::string> libraryCentres;
        // The narrow end comes first, so ends.first is the centre that a mark describes.
        for (const auto& [ends, wedge] : l.stereo) libraryCentres.insert(ends.first);
        for (const model::Bond* bond : bondsAmong(*drawing, l.job->atoms)) {
          model::Bond revised = *bond;
          bool found = false;
          for (const auto& [ends, wedge] : l.stereo) {
            if ((ends.first == bond->a && ends.second == bond->b) ||
                (ends.first == bond->b && ends.second == bond->a)) {
              // A mark there would close the double bond the wavy bond leaves open.
              if (bond->stereo == model::BondStereo::Wavy) members[m]->failed = true;
              // The drawing may hold this bond the other way round, so its ends are set to put the
              // narrow end at a, where the other steps look for the centre. A wedge or hash
              // belongs on a single bond, hence the order of 1.
              revised.a = ends.first;
              revised.b = ends.second;
              revised.order = 1;
              revised.place.reset();
              revised.stereo = wedge ? model::BondStereo::Wedge : model::BondStereo::Hash;
              found = true;
              break;
            }
          }
          // An old mark goes when the library marked another bond of the same centre, since old
          // and new marks together could contradict each other. Otherwise it may be all that
          // describes the centre, so it stays and the centre is checked below.
          if (!found && isMark(bond->stereo)) {
            if (libraryCentres.count(bond->a))
              revised.stereo = model::BondStereo::None;
            else
              keptCentres[m].insert(bond->a);
          }
          if (!(revised == *bond)) d.putBond(std::move(revised));
        }
      }
    });
    // A kept mark must give its centre the configuration it had: the layout
    // may have turned the centre's bonds round, which turning the marks round
    // undoes. A centre that reads otherwise either way keeps its molecule as
    // drawn.
    model::IdSet flipped;
    for (std::size_t m = 0; m < members.size(); ++m) {
      for (const std::string& centre : keptCentres[m]) {
        model::Handedness before = model::centreHandedness(*drawing, centre);
        // A sign of 0 gives no configuration to compare with, so the mark stays as it is.
        if (before.sign == 0) continue;
        model::Handedness after = model::centreHandedness(*placed, centre);
        if (model::keepsHandedness(before, after)) continue;
        // Negating the sign asks how the centre would read with its marks swapped, without editing
        // the drawing. If that matches, the swap is noted and done for all such centres in one
        // edit.
        if (model::keepsHandedness(before, {-after.sign, after.certain})) {
          flipped.insert(centre);
          continue;
        }
        members[m]->failed = true;
      }
    }
    if (!flipped.empty())
      placed = model::editDocument(placed, [&](model::DocumentDraft& d) {
        // Only marks that start at this centre are swapped. One with its narrow end at a neighbour
        // describes the neighbour, and turning it would change that atom instead.
        for (const std::string& centre : flipped)
          for (const model::Neighbor& n : model::neighborsOf(*placed, centre)) {
            const model::Bond* bond = d.bond(n.bond);
            if (!bond || bond->a != centre || !isMark(bond->stereo)) continue;
            model::Bond turned = *bond;
            turned.stereo = bond->stereo == model::BondStereo::Wedge ? model::BondStereo::Hash
                                                                     : model::BondStereo::Wedge;
            d.putBond(std::move(turned));
          }
      });
    // The hidden hydrogens back in their atoms' widest gaps.
    std::vector<model::HydrogenRecord> hydrogens;
    // Molecules that failed above keep their old drawing, so their hydrogens need no new places.
    for (const Laid* l : members)
      if (!l->failed)
        hydrogens.insert(hydrogens.end(), l->job->hydrogens.begin(), l->job->hydrogens.end());
    model::HydrogensShown restored = model::restoreHydrogens(placed, hydrogens);
    model::IdSet added;
    for (const std::string& id : restored.added) added.insert(id);
    for (Laid* l : members) {
      if (l->failed) {
        ++result.unchanged;
        continue;
      }
      model::IdList atoms = l->job->atoms;
      bool all = true;
      for (const model::HydrogenRecord& h : l->job->hydrogens) {
        atoms.push_back(h.atom.id);
        all = all && added.contains(h.atom.id);
      }
      // A hydrogen that was not put back would vanish from the drawing, so its whole molecule
      // stays as drawn.
      if (!all) {
        ++result.unchanged;
        continue;
      }
      if (!keepsWavyBonds(*doc, *restored.doc, atoms)) {
        ++result.unchanged;
        continue;
      }
      // Never a drawing more tangled than it was.
      Tangles before = tanglesOf(*doc, atoms);
      // The hydrogens have joined atoms by now, so both counts cover the same atoms, once as drawn
      // before and once as laid out.
      Tangles after = tanglesOf(*restored.doc, atoms);
      // A rise in either count is enough to refuse the layout; the two are not weighed against
      // each other. Going from 2 crossings and no overlap to no crossing and 1 overlap is refused.
      if (after.crossings > before.crossings || after.overlaps > before.overlaps) {
        ++result.tangled;
        continue;
      }
      accepted.emplace_back(l, restored.doc);
    }
  }
  if (accepted.empty()) return result;
  result.molecules = static_cast<int>(accepted.size());
  std::vector<std::pair<const model::Document*, model::IdList>> moved;
  for (const auto& [l, laidOut] : accepted) {
    model::IdList atoms = l->job->atoms;
    for (const model::HydrogenRecord& h : l->job->hydrogens) atoms.push_back(h.atom.id);
    moved.emplace_back(laidOut.get(), std::move(atoms));
  }
  // Worked out against doc and for the accepted molecules only, so that refused ones count as
  // fixed at their old places.
  std::vector<Point> shifts = apartFromOthers(*doc, moved);
  // Starts again from doc, because the restored drawings also hold the layouts that were refused.
  // Only the atoms and bonds of accepted molecules are copied over, each from the drawing it was
  // accepted in.
  result.doc = model::editDocument(doc, [&](model::DocumentDraft& d) {
    for (std::size_t m = 0; m < accepted.size(); ++m) {
      const auto& [l, laidOut] = accepted[m];
      const model::IdList& atoms = moved[m].second;
      for (const std::string& id : atoms) {
        const model::Atom* now = d.atom(id);
        const model::Atom* laid = laidOut->atoms.find(id);
        if (!now || !laid) continue;
        model::Atom next = *laid;
        next.x += shifts[m].x;
        next.y += shifts[m].y;
        if (!(*now == next)) d.putAtom(std::move(next));
      }
      for (const model::Bond* bond : bondsAmong(*doc, atoms)) {
        const model::Bond* next = laidOut->bonds.find(bond->id);
        if (next && !(*next == *bond)) d.putBond(*next);
      }
    }
  });
  return result;
}

// Expands the labels and writes a record for each molecule of the expansion. Molecules and records
// share their index, and applyExpansionJob expects the answers in the same order. If the expansion
// adds no atoms the job has no records, and applyExpansionJob gives the expansion back as it is.
ExpansionJob expansionJob(const model::DocumentPtr& doc,
                          const std::optional<model::IdList>& atomIds) {
  ExpansionJob job;
  job.expansion = model::expandLabels(doc, atomIds);
  if (job.expansion.added.empty()) return job;
  job.molecules = model::expansionMolecules(job.expansion);
  for (const model::ExpansionMolecule& molecule : job.molecules) {
    RecordOptions options;
    options.mapAtoms = true;
    // Atoms that are not fresh were there before the expansion; these go into keep, and the new
    // ones stay out of it.
    for (const std::string& id : molecule.atoms)
      if (!molecule.fresh.contains(id)) options.keep.insert(id);
    job.records.push_back(
        writeStructureRecord(*job.expansion.doc, molecule.atoms, options).text);
  }
  return job;
}

// Gathers the fitted places of all the answered molecules and applies them in one step. An answer
// that is absent, unreadable or cannot be fitted adds no places for its molecule, and with no
// places at all the expansion is returned unchanged.
model::LabelExpansion applyExpansionJob(const ExpansionJob& job,
                                        const std::vector<std::optional<std::string>>& answers) {
  std::vector<std::pair<std::string, Point>> places;
  const model::Document& doc = *job.expansion.doc;
  for (std::size_t m = 0; m < job.molecules.size() && m < answers.size(); ++m) {
    if (!answers[m]) continue;
    RecordReadResult read = readStructureRecord(*answers[m]);
    if (!read.ok()) continue;
    const model::ExpansionMolecule& molecule = job.molecules[m];
    std::unordered_map<int, std::size_t> index = byMap(*read.value);
    std::vector<model::LaidOutAtom> atoms;
    for (std::size_t i = 0; i < molecule.atoms.size(); ++i) {
      const model::Atom* a = doc.atoms.find(molecule.atoms[i]);
      if (!a) continue;
      model::LaidOutAtom laid{molecule.atoms[i], std::nullopt, {a->x, a->y}};
      // Map numbers count from 1 in the order of molecule.atoms, so atom 0 is looked up as 1. An
      // atom that the answer lacks goes to the fit with its present place and no library place.
      auto it = index.find(static_cast<int>(i + 1));
      if (it != index.end()) {
        const model::Atom& l = read.value->fragment.atoms[it->second];
        laid.library = Point{l.x, l.y};
      }
      atoms.push_back(std::move(laid));
    }
    auto fitted = model::fitExpandedMolecule(molecule, atoms, doc.style.bondLength,
                                             read.value->meanBondLength);
    if (fitted) places.insert(places.end(), fitted->begin(), fitted->end());
  }
  if (places.empty()) return job.expansion;
  return model::applyExpansionLayout(job.expansion, places);
}

// Works without answers too: applyExpansionJob then returns the plain expansion, and that is
// written.
MolfileWriteResult exportMolfile(const ExpansionJob& job,
                                 const std::vector<std::optional<std::string>>& answers,
                                 std::string_view name) {
  model::LabelExpansion expansion = applyExpansionJob(job, answers);
  MolfileOptions options;
  options.name = std::string(name);
  for (const std::string& id : expansion.unspecified) options.unspecified.insert(id);
  return writeMolfile(*expansion.doc, expansion.atoms, options);
}

// Labels are expanded first, so the record is written from the expanded atoms rather than from the
// labels. The result is an empty string when there are no atoms to write.
std::string smilesRecord(const model::DocumentPtr& doc, const model::IdList& atomIds) {
  model::LabelExpansion expansion = model::expandLabels(doc, atomIds);
  if (expansion.atoms.empty()) return {};
  RecordOptions options;
  options.unspecified = expansion.unspecified;
  // The drawing's own hydrogens, so that the SMILES says what is drawn (an
  // atom with a valence warning keeps its count instead of the library's).
  options.implicitHydrogens = true;
  return writeStructureRecord(*expansion.doc, expansion.atoms, options).text;
}

// Fills either error or fragment. A record that cannot be read gives the reader's error, and one
// that reads well but has no atoms gives the caller's emptyMessage.
FragmentResult fragmentFromRecord(std::string_view record, double bondLength,
                                  std::string_view emptyMessage) {
  FragmentResult result;
  RecordReadResult read = readStructureRecord(record);
  if (!read.ok()) {
    result.error = read.error;
    return result;
  }
  if (read.value->fragment.atoms.empty()) {
    result.error = std::string(emptyMessage);
    return result;
  }
  result.note = layoutNote(*read.value);
  // Flattened 3-D coordinates or the reader's notice alone give a note without a warning. Only
  // undrawn geometries or configurations and unopened content raise it.
  result.warning = read.value->undrawnBonds > 0 || read.value->undrawnCentres > 0 ||
                   read.value->unopened > 0;
  // Moves the atoms and bonds out of read, so read.value->fragment must not be used after this.
  auto fragment = std::make_shared<const model::Fragment>(std::move(read.value->fragment));
  result.fragment = model::normalizeFragment(fragment, bondLength);
  return result;
}

namespace {

// Only 1 takes the singular; 0 takes the plural like the larger numbers.
std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Joins the remarks that apply into one text, which is empty when there are none. The phrase on
// 3-D coordinates has no full stop of its own, so it ends without one when nothing follows.
std::string layoutNote(const RecordRead& read) {
  std::string out;
  if (read.flattened) out = "Laid out in 2-D from the file\u2019s 3-D coordinates";
  // Adds only the punctuation that is missing: a part that ends in a full stop is followed by a
  // space, another by a full stop and a space.
  auto sentence = [&](const std::string& text) {
    if (!out.empty()) out += out.back() == '.' ? " " : ". ";
    out += text;
  };
  if (read.undrawnBonds > 0)
    sentence(counted(read.undrawnBonds, "double bond", "double bonds") +
             " could not be drawn with " + (read.undrawnBonds == 1 ? "its" : "their") +
             " geometry and " + (read.undrawnBonds == 1 ? "is" : "are") +
             " drawn the other way round.");
  if (read.undrawnCentres > 0)
    sentence(counted(read.undrawnCentres, "stereocentre", "stereocentres") +
             " could not be drawn with " + (read.undrawnCentres == 1 ? "its" : "their") +
             " configuration.");
  if (read.unopened > 0) sentence(unopenedNote(read.unopened));
  if (!read.notice.empty()) sentence(read.notice);
  return out;
}

// Two structures cleaned up and one tangled give "Cleaned up 2 structures. 1 structure stays as
// drawn: a new layout would cross bonds or put atoms on top of each other."
std::string cleanUpNotice(const CleanUpResult& result) {
  int stayed = result.unchanged + result.tangled;
  if (result.molecules == 0 && stayed == 0) return "Nothing to clean up.";
  std::string out;
  if (result.molecules > 0)
    out = "Cleaned up " + counted(result.molecules, "structure", "structures");
  auto stay = [&](int n, std::string_view one, std::string_view many) {
    if (n == 0) return;
    if (!out.empty()) out += out.back() == '.' ? " " : ". ";
    // "The structure" fits only when this is the sole one counted. With one unchanged and one
    // tangled, each sentence says "1 structure".
    if (n == 1)
      out += std::string(result.molecules == 0 && stayed == 1 ? "The structure" : "1 structure") +
             " stays as drawn: " + std::string(one);
    else
      out += std::to_string(n) + " structures stay as drawn: " + std::string(many);
  };
  stay(result.unchanged,
       "no layout keeps all of its stereocentres and double-bond geometries.",
       "no layout keeps all of their stereocentres and double-bond geometries.");
  stay(result.tangled,
       "a new layout would cross bonds or put atoms on top of each other.",
       "a new layout would cross bonds or put atoms on top of each other.");
  return out;
}

// Three names come out as “A”, “B” and “C”, two as “A” and “B”, and an empty list as an empty
// string.
std::string quoteList(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += "\u201C" + names[i] + "\u201D";
  }
  return out;
}

// The text opens with a full stop and a space, so it must follow a sentence that has not been
// closed yet. It is empty when there are no unread labels, and can then be appended without a
// check.
std::string placeholderNote(const model::Document& doc, const model::IdList& atomIds) {
  model::LabelClasses classes = model::classifyLabels(doc, atomIds);
  if (classes.unread.empty()) return {};
  bool one = classes.unread.size() == 1;
  return ". " + quoteList(classes.unread) + (one ? " isn\u2019t a group" : " aren\u2019t groups") +
         " Quorix can read, so " + (one ? "it is" : "they are") + " written as a placeholder.";
}

}  // namespace quorix::interchange
