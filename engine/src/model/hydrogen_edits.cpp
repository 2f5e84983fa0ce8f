#include "model/hydrogen_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/atom_graph.h"
#include "model/drawn_stereo.h"
#include "model/edit_steps.h"
#include "model/geometry.h"

namespace quorix::model {
namespace {

using detail::atomPoint;
using detail::toSet;

constexpr double kHydrogenDistance = 0.72;  // bond lengths
// How far from that distance a hydrogen drawn by Show may lie and still be
// taken for one (a file written and read again rounds its coordinates).
constexpr double kShownDistanceTolerance = 0.02;  // bond lengths
// How far a spread hydrogen keeps from atoms it is not bonded to, in bond
// lengths: a little more than the 0.3 at which atoms lie on top of each other.
constexpr double kHydrogenClearance = 0.35;

bool isPlainHydrogen(const Atom& a) {
  return a.el == "H" && !a.label && a.charge == 0 && !a.isotope;
}

int markSeenFrom(const Bond& bond, const std::string& centre) {
  if (bond.order != 1 || bond.a != centre) return 0;
  return bond.stereo == BondStereo::Wedge ? 1 : bond.stereo == BondStereo::Hash ? -1 : 0;
}

// A centre whose configuration the drawing gives: a heavy atom with three
// neighbours besides the one hydrogen that an edit shows or hides. `bonds`
// are its bonds in bond order, as they stand.
struct Centre {
  std::string id;
  Point at;
  std::vector<Bond> bonds;
  std::vector<Point> neighbours;  // the far atom of each bond
};

// Nothing when a wavy bond leaves the centre open.
template <class Atoms>
std::optional<Centre> centreOf(const Atom& atom, const std::vector<const Bond*>& bonds,
                               Atoms&& atomOf) {
  Centre c{atom.id, atomPoint(atom), {}, {}};
  for (const Bond* b : bonds) {
    if (b->a == atom.id && b->stereo == BondStereo::Wavy) return std::nullopt;
    const Atom* other = atomOf(b->a == atom.id ? b->b : b->a);
    if (!other) return std::nullopt;
    c.bonds.push_back(*b);
    c.neighbours.push_back(atomPoint(*other));
  }
  return c;
}

// The spokes of the centre with one neighbour standing for its hydrogen ("").
std::vector<Spoke> spokesOf(const Centre& c, const std::string& hydrogen) {
  std::vector<Spoke> out;
  for (std::size_t i = 0; i < c.bonds.size(); ++i) {
    const Bond& b = c.bonds[i];
    const std::string& other = b.a == c.id ? b.b : b.a;
    out.push_back({other == hydrogen ? std::string() : other, subPoints(c.neighbours[i], c.at),
                   markSeenFrom(b, c.id)});
  }
  return out;
}

// A reading after the edit keeps the one before when the decisive sign is the
// same, and it is as unambiguous as it was.
bool keeps(const Handedness& before, const Handedness& after) {
  return after.sign == before.sign && (after.certain || !before.certain);
}

struct Placement {
  double direction = 0;
  BondStereo stereo = BondStereo::None;
};

// Where a centre's shown hydrogen goes so that the centre reads as before:
// the widest gap with a plain bond when that keeps it, else a wedge or hash
// on the hydrogen's bond, else the next gap. Nothing when no gap keeps it.
// With `clear`, a direction it accepts first among those as unambiguous.
// With `plainFirst`, a plain bond in any gap comes before a wedge or hash:
// the centre's own marks then keep saying what it is, and Hide Explicit
// Hydrogens takes the hydrogen back without touching them.
std::optional<Placement> placementKeeping(const Centre& c, double distance,
                                          const std::function<bool(double)>& clear = {},
                                          bool plainFirst = false) {
  std::vector<Spoke> spokes = spokesOf(c, "");
  Handedness before = drawnHandedness(spokes);
  std::vector<double> angles;
  for (const Spoke& s : spokes) angles.push_back(wrapAngle(angleOf(s.at)));
  std::sort(angles.begin(), angles.end());
  std::vector<std::pair<double, double>> gaps;  // size, bisector; in sorted order
  for (std::size_t i = 0; i < angles.size(); ++i) {
    double next = i + 1 < angles.size() ? angles[i + 1] : angles[0] + kTau;
    gaps.emplace_back(next - angles[i], wrapAngle(angles[i] + (next - angles[i]) / 2));
  }
  std::stable_sort(gaps.begin(), gaps.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first + 1e-9; });
  const std::vector<std::vector<int>> markings = plainFirst
                                                     ? std::vector<std::vector<int>>{{0}, {-1, 1}}
                                                     : std::vector<std::vector<int>>{{0, -1, 1}};
  // An unambiguous drawing first, even where the one before was not; but
  // with `plainFirst`, a drawing as ambiguous as the one before first, since
  // Hide Explicit Hydrogens would not make a drawing ambiguous again to take
  // the hydrogen back.
  std::vector<bool> certainties{true, false};
  if (plainFirst && !before.certain) certainties = {false, true};
  for (const std::vector<int>& marks : markings) {
    for (bool certain : certainties) {
      for (bool mustBeClear : {true, false}) {
        if (mustBeClear && !clear) continue;
        for (const auto& [size, bisector] : gaps) {
          if (mustBeClear && !clear(bisector)) continue;
          for (int mark : marks) {
            spokes.push_back({"", fromAngle(bisector, distance), mark});
            Handedness after = drawnHandedness(spokes);
            spokes.pop_back();
            if (after.sign == before.sign && after.certain == certain)
              return Placement{bisector, mark == 0  ? BondStereo::None
                                         : mark > 0 ? BondStereo::Wedge
                                                    : BondStereo::Hash};
          }
        }
      }
      if (before.certain) break;
    }
  }
  return std::nullopt;
}

// Whether the centre reads as it does with its hydrogen when the hydrogen is
// gone and every other bond stays as drawn.
bool saidWithout(const Centre& c, const std::string& hydrogen) {
  Handedness before = drawnHandedness(spokesOf(c, hydrogen));
  if (before.sign == 0) return false;
  Centre after{c.id, c.at, {}, {}};
  for (std::size_t i = 0; i < c.bonds.size(); ++i) {
    const Bond& b = c.bonds[i];
    if (b.a == hydrogen || b.b == hydrogen) continue;
    after.bonds.push_back(b);
    after.neighbours.push_back(c.neighbours[i]);
  }
  return keeps(before, drawnHandedness(spokesOf(after, "")));
}

// The marks on a centre's other bonds that keep its reading once its
// hydrogen is hidden, changing as few bonds as it can and putting a new mark
// preferably on a bond out of rings to an atom without marks of its own.
// Nothing when no marks keep it.
std::optional<std::vector<Bond>> marksKeeping(const Document& doc, const Centre& c,
                                              const std::string& hydrogen, const DocumentDraft& d) {
  Handedness before = drawnHandedness(spokesOf(c, hydrogen));
  if (before.sign == 0) return std::vector<Bond>{};
  Centre after = c;
  after.bonds.clear();
  after.neighbours.clear();
  std::vector<std::size_t> free;  // bonds of `after` whose mark may change
  std::vector<int> penalty;
  for (std::size_t i = 0; i < c.bonds.size(); ++i) {
    const Bond& b = c.bonds[i];
    if (b.a == hydrogen || b.b == hydrogen) continue;
    after.bonds.push_back(b);
    after.neighbours.push_back(c.neighbours[i]);
    bool markable = b.order == 1 && (b.stereo == BondStereo::None || markSeenFrom(b, c.id) != 0);
    if (!markable) continue;
    const std::string& other = b.a == c.id ? b.b : b.a;
    int p = ringPathThroughBond(doc, b.id) ? 2 : 0;
    for (const Neighbor& n : neighborsOf(doc, other)) {
      const Bond* ob = d.bond(n.bond);
      if (ob && markSeenFrom(*ob, other) != 0) p += 4;
    }
    free.push_back(after.bonds.size() - 1);
    penalty.push_back(p);
  }
  std::vector<Bond> original = after.bonds;
  auto withMark = [&](Bond b, int mark) {
    if (mark != 0 && b.a != c.id) std::swap(b.a, b.b);
    b.stereo = mark > 0 ? BondStereo::Wedge : mark < 0 ? BondStereo::Hash : BondStereo::None;
    return b;
  };
  int combinations = 1;
  for (std::size_t i = 0; i < free.size(); ++i) combinations *= 3;
  std::optional<std::vector<Bond>> best;
  int bestScore = 0;
  for (int k = 0; k < combinations; ++k) {
    int rest = k;
    int score = 0;
    for (std::size_t i = 0; i < free.size(); ++i) {
      int mark = rest % 3 == 0 ? markSeenFrom(original[free[i]], c.id) : 0;
      if (rest % 3 == 1) mark = 1;
      if (rest % 3 == 2) mark = -1;
      rest /= 3;
      Bond& b = after.bonds[free[i]];
      b = withMark(original[free[i]], mark);
      if (b.stereo != original[free[i]].stereo) score += 100 + penalty[i];
    }
    if (best && score >= bestScore) continue;
    Handedness reading = drawnHandedness(spokesOf(after, ""));
    if (!keeps(before, reading)) continue;
    // An unambiguous drawing first, even where the one before was not.
    if (!reading.certain) score += 10000;
    if (best && score >= bestScore) continue;
    std::vector<Bond> changed;
    for (std::size_t i : free)
      if (!(after.bonds[i] == original[i])) changed.push_back(after.bonds[i]);
    best = std::move(changed);
    bestScore = score;
  }
  return best;
}

// The atoms and bonds of a drawing by place, in cells about a bond long, so
// that a new hydrogen can keep clear of them: off the atoms and across no
// bond.
class Surroundings {
 public:
  explicit Surroundings(double cell) : cell_(cell > 0 ? cell : 1) {}

  void addAtom(Point p) {
    if (finite(p)) atoms_[key(p, 0, 0)].push_back(p);
  }
  void addBond(Point p, Point q) {
    if (!finite(p) || !finite(q)) return;
    bonds_.emplace_back(p, q);
    bondsAt_[key(p, 0, 0)].push_back(bonds_.size() - 1);
    if (key(q, 0, 0) != key(p, 0, 0)) bondsAt_[key(q, 0, 0)].push_back(bonds_.size() - 1);
  }

  /// The atoms closer than `radius` to `p`.
  std::vector<Point> atomsNear(Point p, double radius) const {
    std::vector<Point> out;
    int span = static_cast<int>(std::ceil(radius / cell_));
    for (int dx = -span; dx <= span; ++dx)
      for (int dy = -span; dy <= span; ++dy) {
        auto it = atoms_.find(key(p, dx, dy));
        if (it == atoms_.end()) continue;
        for (Point q : it->second)
          if (distance(p, q) < radius) out.push_back(q);
      }
    return out;
  }

  /// Whether a bond from `from` to a new atom at `to` keeps the new atom
  /// `clearance` away from every other atom and crosses no bond that does
  /// not end at `from` (bonds up to 1.5 cells long are seen).
  bool clear(Point from, Point to, double clearance) const {
    for (Point q : atomsNear(to, clearance))
      if (distance(from, q) > 1e-9) return false;
    Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    int span = static_cast<int>(std::ceil(distance(from, to) / 2 / cell_ + 1.5));
    double eps = 1e-9 * cell_ * cell_;
    auto side = [&](Point a, Point b, Point c) {
      double v = cross(subPoints(b, a), subPoints(c, a));
      return v > eps ? 1 : v < -eps ? -1 : 0;
    };
    for (int dx = -span; dx <= span; ++dx)
      for (int dy = -span; dy <= span; ++dy) {
        auto it = bondsAt_.find(key(mid, dx, dy));
        if (it == bondsAt_.end()) continue;
        for (std::size_t i : it->second) {
          auto [a, b] = bonds_[i];
          if (distance(a, from) < 1e-9 || distance(b, from) < 1e-9) continue;
          if (side(from, to, a) * side(from, to, b) < 0 && side(a, b, from) * side(a, b, to) < 0)
            return false;
        }
      }
    return true;
  }

 private:
  static bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
  std::uint64_t key(Point p, int dx, int dy) const {
    auto at = [&](double v, int d) {
      double c = std::clamp(std::floor(v / cell_), -2.0e9, 2.0e9) + d;
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
    };
    return (static_cast<std::uint64_t>(at(p.x, dx)) << 32) | at(p.y, dy);
  }

  double cell_;
  std::unordered_map<std::uint64_t, std::vector<Point>> atoms_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> bondsAt_;
  std::vector<std::pair<Point, Point>> bonds_;
};

// The hydrogens to draw on one atom: new ones (null) or given ones.
struct HydrogenPlan {
  std::string atom;
  std::vector<const HydrogenRecord*> hydrogens;
};

// `count` directions spread over the gaps between the `angles`: each goes to
// the gap that leaves it the widest share (the wider gap on a tie), and the
// directions in one gap divide it evenly. Evenly round from -90 degrees when
// there are no angles.
std::vector<double> spreadOverGaps(std::vector<double> angles, int count) {
  std::vector<double> out;
  if (angles.empty()) {
    for (int i = 0; i < count; ++i) out.push_back(-90 * kRadiansPerDegree + i * kTau / count);
    return out;
  }
  for (double& a : angles) a = wrapAngle(a);
  std::sort(angles.begin(), angles.end());
  std::vector<double> sizes;
  for (std::size_t i = 0; i < angles.size(); ++i)
    sizes.push_back((i + 1 < angles.size() ? angles[i + 1] : angles[0] + kTau) - angles[i]);
  std::vector<int> shares(angles.size(), 0);
  for (int h = 0; h < count; ++h) {
    std::size_t best = 0;
    for (std::size_t g = 1; g < sizes.size(); ++g) {
      double share = sizes[g] / (shares[g] + 1), bestShare = sizes[best] / (shares[best] + 1);
      if (share > bestShare + 1e-9 || (share > bestShare - 1e-9 && sizes[g] > sizes[best] + 1e-9))
        best = g;
    }
    ++shares[best];
  }
  for (std::size_t g = 0; g < sizes.size(); ++g)
    for (int i = 1; i <= shares[g]; ++i) out.push_back(angles[g] + sizes[g] * i / (shares[g] + 1));
  return out;
}

// Draws the planned hydrogens, each as Show Explicit Hydrogens adds one; with
// `spread`, the hydrogens of an atom that gives no configuration are spread
// over its gaps together (see spreadOverGaps) instead of one by one.
HydrogensShown drawHydrogens(const DocumentPtr& doc, const std::vector<HydrogenPlan>& plan,
                             bool spread) {
  // Each hydrogen is placed as if added by its own edit, so that the next one
  // sees those before it. Only the atom, its neighbours and theirs decide a
  // direction, so the running state is kept as the hydrogens added so far per
  // atom instead of a whole document per hydrogen.
  struct Added {
    Atom atom;
    Bond bond;
  };
  std::unordered_map<std::string, std::vector<Added>> addedTo;
  HydrogensShown result{doc, {}, 0, 0};
  double bondLength = doc->style.bondLength;

  auto neighbours = [&](const std::string& id) {
    std::vector<std::pair<const Atom*, const Bond*>> out;
    for (const Neighbor& n : neighborsOf(*doc, id))
      out.emplace_back(doc->atoms.find(n.atom), doc->bonds.find(n.bond));
    if (auto it = addedTo.find(id); it != addedTo.end())
      for (const Added& h : it->second) out.emplace_back(&h.atom, &h.bond);
    return out;
  };

  // A centre drawn with wedges or hashes and one implicit hydrogen: its
  // hydrogen must not turn the configuration round.
  auto stereoCentre = [&](const Atom& atom) -> std::optional<Centre> {
    auto around = neighbours(atom.id);
    if (around.size() != 3) return std::nullopt;
    std::vector<const Bond*> bonds;
    bool marked = false;
    for (auto [other, bond] : around) {
      if (isPlainHydrogen(*other)) return std::nullopt;
      marked = marked || markSeenFrom(*bond, atom.id) != 0;
      bonds.push_back(bond);
    }
    if (!marked) return std::nullopt;
    auto c = centreOf(atom, bonds, [&](const std::string& id) { return doc->atoms.find(id); });
    // A marked centre whose drawing gives no configuration (its bonds in
    // line, say): a layout puts its hydrogen back in the usual place, but
    // Show draws one only where the centre still reads as no configuration,
    // since a hydrogen must not give it one that its marks did not.
    if (c && spread && drawnHandedness(spokesOf(*c, "")).sign == 0) return std::nullopt;
    return c;
  };

  // The one-neighbour rule looks two bonds deep: hand it just that.
  auto chainEndDirection = [&](const Atom& atom, std::pair<const Atom*, const Bond*> only) {
    const Atom* neighbour = only.first;
    const Bond* bond = only.second;
    DocumentPtr local = editDocument(newDocument(), [&](DocumentDraft& l) {
      l.putAtom(atom);
      l.putAtom(*neighbour);
      l.putBond(*bond);
      for (auto [other, otherBond] : neighbours(neighbour->id)) {
        if (other->id == atom.id) continue;
        l.putAtom(*other);
        l.putBond(*otherBond);
      }
    });
    return newBondAngle(*local, atom.id, 1);
  };

  // Spreading: the atoms and bonds of the drawing, and the hydrogens drawn
  // so far, for the new ones to keep clear of.
  Surroundings surroundings(bondLength);
  double reach = kHydrogenDistance * bondLength, clearance = kHydrogenClearance * bondLength;
  if (spread) {
    for (const auto& a : doc->atoms) surroundings.addAtom(atomPoint(*a));
    for (const auto& b : doc->bonds) {
      const Atom* x = doc->atoms.find(b->a);
      const Atom* y = doc->atoms.find(b->b);
      if (x && y) surroundings.addBond(atomPoint(*x), atomPoint(*y));
    }
  }
  auto clearTowards = [&](Point p, double direction) {
    return surroundings.clear(p, addPoints(p, fromAngle(direction, reach)), clearance);
  };

  // Spreading: the hydrogens of centres, whose places their configurations
  // narrow down, before those free to keep clear of them.
  std::vector<const HydrogenPlan*> order;
  for (const HydrogenPlan& item : plan) order.push_back(&item);
  if (spread)
    std::stable_partition(order.begin(), order.end(), [&](const HydrogenPlan* item) {
      const Atom* atom = doc->atoms.find(item->atom);
      return atom && item->hydrogens.size() == 1 && atomState(*doc, item->atom).h == 1 &&
             stereoCentre(*atom).has_value();
    });

  result.doc = editDocument(doc, [&](DocumentDraft& d) {
    for (const HydrogenPlan* entry : order) {
      const HydrogenPlan& item = *entry;
      const std::string& id = item.atom;
      const Atom* atom = doc->atoms.find(id);
      if (!atom) continue;
      int count = static_cast<int>(item.hydrogens.size());
      if (atom->el == "H") {
        result.onHydrogens += count;
        continue;
      }
      Point p = atomPoint(*atom);
      std::optional<Centre> centre =
          count == 1 && atomState(*doc, id).h == 1 ? stereoCentre(*atom) : std::nullopt;
      std::vector<double> spreadDirections;
      if (spread && !centre && count > 0) {
        // The gaps between the atom's bonds and the atoms close by.
        std::vector<double> angles;
        auto bonded = neighbours(id);
        for (auto [other, bond] : bonded)
          angles.push_back(angleOf(subPoints(atomPoint(*other), p)));
        for (Point q : surroundings.atomsNear(p, reach + clearance))
          if (distance(p, q) > 1e-9) angles.push_back(angleOf(subPoints(q, p)));
        if (count == 1 && bonded.size() == 1) {
          double zigzag = chainEndDirection(*atom, bonded.front());
          if (clearTowards(p, zigzag)) spreadDirections = {zigzag};
        }
        if (spreadDirections.empty()) spreadDirections = spreadOverGaps(angles, count);
        // A hydrogen that would lie on an atom or across a bond goes to the
        // widest gap left that is clear, if any.
        for (std::size_t i = 0; i < spreadDirections.size(); ++i) {
          if (clearTowards(p, spreadDirections[i])) continue;
          std::vector<double> taken = angles;
          for (std::size_t j = 0; j < spreadDirections.size(); ++j)
            if (j != i) taken.push_back(spreadDirections[j]);
          std::vector<double> sorted = taken;
          for (double& a : sorted) a = wrapAngle(a);
          std::sort(sorted.begin(), sorted.end());
          std::vector<AngleGap> gaps;
          for (std::size_t g = 0; g < sorted.size(); ++g) {
            double next = g + 1 < sorted.size() ? sorted[g + 1] : sorted[0] + kTau;
            gaps.push_back({sorted[g] + (next - sorted[g]) / 2, next - sorted[g]});
          }
          std::stable_sort(gaps.begin(), gaps.end(), [](const AngleGap& x, const AngleGap& y) {
            return x.size > y.size + 1e-9;
          });
          for (const AngleGap& gap : gaps)
            if (gap.size > 1e-6 && clearTowards(p, gap.angle)) {
              spreadDirections[i] = gap.angle;
              break;
            }
        }
      }
      for (int i = 0; i < count; ++i) {
        auto around = neighbours(id);
        double direction = -90 * kRadiansPerDegree;
        BondStereo stereo = BondStereo::None;
        if (centre) {
          std::function<bool(double)> clear;
          if (spread) clear = [&](double direction) { return clearTowards(p, direction); };
          std::optional<Placement> kept = placementKeeping(*centre, reach, clear, !spread);
          // No place keeps the configuration: the hydrogen stays implicit.
          if (!kept) {
            result.keptForCentres += count - i;
            break;
          }
          direction = kept->direction;
          stereo = kept->stereo;
        } else if (!spreadDirections.empty()) {
          direction = spreadDirections[static_cast<std::size_t>(i)];
        } else if (around.size() == 1) {
          direction = chainEndDirection(*atom, around.front());
        } else if (around.size() > 1) {
          std::vector<double> angles;
          for (auto [other, bond] : around)
            angles.push_back(angleOf(subPoints(atomPoint(*other), p)));
          direction = largestGap(angles).angle;
        }
        Point at = addPoints(p, fromAngle(direction, reach));
        Added h;
        if (const HydrogenRecord* given = item.hydrogens[i]) {
          h.atom = given->atom;
          h.bond = given->bond;
          h.bond.order = 1;
          h.bond.place.reset();
        } else {
          h.atom.id = d.nextId('a');
          h.atom.el = "H";
          h.bond.id = d.nextId('b');
        }
        h.atom.x = at.x;
        h.atom.y = at.y;
        h.bond.a = id;
        h.bond.b = h.atom.id;
        h.bond.stereo = stereo;
        d.putAtom(h.atom);
        d.putBond(h.bond);
        if (spread) {
          surroundings.addAtom(at);
          surroundings.addBond(p, at);
        }
        result.added.push_back(h.atom.id);
        addedTo[id].push_back(std::move(h));
      }
    }
  });
  return result;
}

}  // namespace

HydrogensShown showHydrogens(const DocumentPtr& doc, const IdList& atoms) {
  std::vector<HydrogenPlan> plan;
  for (const std::string& id : toSet(atoms)) {
    if (!doc->atoms.find(id)) continue;
    plan.push_back({id, std::vector<const HydrogenRecord*>(atomState(*doc, id).h, nullptr)});
  }
  return drawHydrogens(doc, plan, false);
}

HydrogensShown restoreHydrogens(const DocumentPtr& doc,
                                const std::vector<HydrogenRecord>& hydrogens) {
  std::vector<HydrogenPlan> plan;
  std::unordered_map<std::string, std::size_t> planned;
  for (const HydrogenRecord& h : hydrogens) {
    const std::string& centre = h.bond.a == h.atom.id ? h.bond.b : h.bond.a;
    auto [it, fresh] = planned.emplace(centre, plan.size());
    if (fresh) plan.push_back({centre, {}});
    plan[it->second].hydrogens.push_back(&h);
  }
  return drawHydrogens(doc, plan, true);
}

bool isHideableHydrogen(const Document& doc, std::string_view atomId) {
  const Atom* a = doc.atoms.find(atomId);
  if (!a || !isPlainHydrogen(*a)) return false;
  const auto& around = neighborsOf(doc, atomId);
  if (around.size() != 1) return false;
  const Bond* bond = doc.bonds.find(around.front().bond);
  const Atom* neighbour = doc.atoms.find(around.front().atom);
  return bond && neighbour && bond->order == 1 && neighbour->el != "H";
}

Handedness centreHandedness(const Document& doc, std::string_view atomId) {
  const Atom* atom = doc.atoms.find(atomId);
  if (!atom) return {};
  std::vector<const Bond*> bonds;
  for (const Neighbor& n : neighborsOf(doc, atomId))
    if (const Bond* b = doc.bonds.find(n.bond)) bonds.push_back(b);
  if (bonds.size() != 3 && bonds.size() != 4) return {};
  auto c = centreOf(*atom, bonds, [&](const std::string& id) { return doc.atoms.find(id); });
  return c ? drawnHandedness(spokesOf(*c, "")) : Handedness{};
}

bool keepsHandedness(const Handedness& before, const Handedness& after) {
  return keeps(before, after);
}

namespace {

// Hide Explicit Hydrogens, and with `moveMarks` the clean-up's taking out:
// a hydrogen on a wedge or hash drawn from its centre goes too, the mark
// moving to the centre's other bonds.
HydrogensHidden removeHydrogens(const DocumentPtr& doc, const IdList& atoms, bool moveMarks) {
  HydrogensHidden result{doc, 0, {}};
  HydrogensKept& kept = result.kept;
  result.doc = editDocument(doc, [&](DocumentDraft& d) {
    for (const std::string& id : toSet(atoms)) {
      // The hydrogen's bond is in the draft as in the document: only the
      // bonds of hydrogens are removed here, and marks change no order.
      const Atom* a = doc->atoms.find(id);
      if (!a || a->el != "H" || a->label) continue;
      if (a->isotope) {
        ++kept.isotopes;
        continue;
      }
      if (a->charge != 0) {
        ++kept.charged;
        continue;
      }
      const auto& around = neighborsOf(*doc, id);
      const Bond* bond = around.size() == 1 ? d.bond(around.front().bond) : nullptr;
      const Atom* neighbour = around.size() == 1 ? doc->atoms.find(around.front().atom) : nullptr;
      if (!bond || !neighbour || bond->order != 1) {
        ++kept.notTerminal;
        continue;
      }
      if (neighbour->el == "H") {
        ++kept.onHydrogen;
        continue;
      }
      // A wavy or bold bond is drawn on purpose, and so is a wedge or hash
      // that the centre's other marks do not already say (below).
      bool marked = bond->stereo == BondStereo::Wedge || bond->stereo == BondStereo::Hash;
      bool fromCentre = markSeenFrom(*bond, neighbour->id) != 0;
      if (marked && !fromCentre) {
        ++kept.marked;
        continue;
      }
      if (bond->stereo != BondStereo::None && !marked) {
        ++kept.wavyOrBold;
        continue;
      }

      // The bonds of the neighbour as they stand now (an earlier hydrogen of
      // this edit may be gone, a mark may have moved).
      std::vector<const Bond*> bonds;
      bool otherHydrogen = atomState(*doc, neighbour->id).h > 0;
      for (const Neighbor& n : neighborsOf(*doc, neighbour->id)) {
        const Bond* b = d.bond(n.bond);
        if (!b) continue;
        bonds.push_back(b);
        const Atom* other = d.atom(n.atom);
        if (n.atom != id && other && isPlainHydrogen(*other)) otherHydrogen = true;
      }
      std::optional<Centre> centre;
      if (bonds.size() == 4 && !otherHydrogen)
        centre = centreOf(*neighbour, bonds, [&](const std::string& aid) { return d.atom(aid); });
      if (marked && !moveMarks) {
        // A wedge or hash on the hydrogen goes with it only where Show
        // Explicit Hydrogens drew it (at its distance from the centre) and
        // the centre's other marks say the same without it; one the chemist
        // drew says what the drawing means, and stays.
        double shownAt = kHydrogenDistance * doc->style.bondLength;
        bool asShown = std::abs(distance(atomPoint(*a), atomPoint(*neighbour)) - shownAt) <=
                       kShownDistanceTolerance * doc->style.bondLength;
        if (!asShown || !centre || !saidWithout(*centre, id)) {
          ++kept.marked;
          continue;
        }
      } else if (centre && (moveMarks || !saidWithout(*centre, id))) {
        // A centre drawn with wedges or hashes on its other bonds may read
        // otherwise without the hydrogen: their marks change to keep it.
        // Where it reads as before, they stay as drawn even when other marks
        // would read less ambiguously: which reading an ambiguous drawing
        // means is the chemist's to say.
        std::optional<std::vector<Bond>> marks = marksKeeping(*doc, *centre, id, d);
        // No marks on the other bonds keep the configuration: the hydrogen
        // stays.
        if (!marks) {
          ++kept.forCentres;
          continue;
        }
        for (const Bond& b : *marks) d.putBond(b);
      }
      d.removeBond(around.front().bond);
      d.removeAtom(id);
      ++result.hidden;
    }
  });
  return result;
}

}  // namespace

HydrogensHidden hideHydrogens(const DocumentPtr& doc, const IdList& atoms) {
  return removeHydrogens(doc, atoms, false);
}

DocumentPtr takeOutHydrogens(const DocumentPtr& doc, const IdList& atoms) {
  return removeHydrogens(doc, atoms, true).doc;
}

namespace {

std::string hydrogensCounted(int n) {
  return std::to_string(n) + (n == 1 ? " hydrogen" : " hydrogens");
}

// A reason why some hydrogens stay as they are: their number and the
// sentence's ending for one and for several.
struct KeptReason {
  int count;
  std::string_view one;
  std::string_view many;
};

// "Showed 3 hydrogens. 1 hydrogen stays implicit: ..." or, when nothing was
// done and one hydrogen is concerned, "The hydrogen stays implicit: ...".
std::string keptNotice(int done, std::string_view doneVerb, std::string_view stays,
                       std::string_view stay, const std::vector<KeptReason>& reasons) {
  int kept = 0;
  for (const KeptReason& r : reasons) kept += r.count;
  if (kept == 0) return {};
  std::string out;
  if (done > 0) out = std::string(doneVerb) + " " + hydrogensCounted(done) + ".";
  for (const KeptReason& r : reasons) {
    if (r.count == 0) continue;
    if (!out.empty()) out += " ";
    std::string subject = done == 0 && kept == 1 ? "The hydrogen" : hydrogensCounted(r.count);
    out += subject + " " + std::string(r.count == 1 ? stays : stay) + ": " +
           std::string(r.count == 1 ? r.one : r.many) + ".";
  }
  return out;
}

}  // namespace

std::string showHydrogensNotice(const HydrogensShown& shown) {
  int done = static_cast<int>(shown.added.size());
  if (done == 0 && shown.keptForCentres == 0 && shown.onHydrogens == 0)
    return "No implicit hydrogens to show.";
  return keptNotice(
      done, "Showed", "stays implicit", "stay implicit",
      {{shown.keptForCentres, "no place beside its stereocentre keeps the configuration as drawn",
        "no place beside their stereocentres keeps the configurations as drawn"},
       {shown.onHydrogens, "it belongs to a hydrogen atom", "they belong to hydrogen atoms"}});
}

std::string hideHydrogensNotice(const HydrogensHidden& hidden) {
  const HydrogensKept& k = hidden.kept;
  if (hidden.hidden == 0 && k.total() == 0) return "No explicit hydrogens to hide.";
  return keptNotice(
      hidden.hidden, "Hid", "stays drawn", "stay drawn",
      {{k.marked, "its bond carries a wedge or hash", "their bonds carry a wedge or hash"},
       {k.wavyOrBold, "its bond is wavy or bold", "their bonds are wavy or bold"},
       {k.forCentres,
        "hiding it would invert its stereocentre, and no wedge or hash on the other bonds "
        "prevents that",
        "hiding them would invert their stereocentres, and no wedges or hashes on the other bonds "
        "prevent that"},
       {k.isotopes, "it is an isotope", "they are isotopes"},
       {k.charged, "it carries a charge", "they carry charges"},
       {k.onHydrogen, "it is bonded to another hydrogen", "they are bonded to other hydrogens"},
       {k.notTerminal, "it is not a terminal hydrogen on a single bond",
        "they are not terminal hydrogens on single bonds"}});
}

}  // namespace quorix::model
