/*
 * Cuts a selection into groups that move as wholes, then shifts those groups to line them up or
 * space them out. Grouping follows a fixed order: molecules, the annotations attached to them, the
 * remaining selected annotations, and last the brackets, which take in groups already made.
 * Aligning and distributing read only the bounds stored in the groups, so these must have been
 * measured on the document that is passed in. Each move builds on the document the move before it
 * returned.
 */
#include "model/arrange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "model/atom_edits.h"
#include "model/atom_graph.h"

namespace quorix::model {
namespace {

// A rectangle of no size lets an atom's position enter a union of bounds in the same way as a
// label box.
Rect pointRect(double x, double y) {
  return Rect{x, y, 0, 0};
}

Rect unite(const Rect& a, const Rect& b) {
  return *unionRect(a, b);
}

double area(const Rect& r) {
  return r.w * r.h;
}

Point centerOf(const Rect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

std::optional<Rect> objectBoundsOf(const DrawnBounds& drawn, std::string_view id) {
  // Without the function no object has bounds: attached orbitals then do not widen their molecule,
  // and free annotations form no group.
  if (!drawn.objectBounds) return std::nullopt;
  return drawn.objectBounds(id);
}

}  // namespace

AlignMode alignModeFromText(std::string_view text) {
  if (text == "left") return AlignMode::Left;
  if (text == "center") return AlignMode::Center;
  if (text == "right") return AlignMode::Right;
  if (text == "top") return AlignMode::Top;
  if (text == "bottom") return AlignMode::Bottom;
  return AlignMode::Middle;
}

DistributeAxis distributeAxisFromText(std::string_view text) {
  return text == "y" ? DistributeAxis::Y : DistributeAxis::X;
}

IdList itemAtoms(const Document& doc, const std::optional<AttachTarget>& target) {
  if (!target) return {};
  if (target->kind == AttachKind::Atom) return {target->id};
  const Bond* bond = doc.bonds.find(target->id);
  if (!bond) return {};
  return {bond->a, bond->b};
}

namespace {

// The groups, making no more than `moleculeLimit` molecule groups: a count
// that reaches the limit is known to reach it without the other molecules.
std::vector<ArrangeGroup> makeGroups(const Document& doc, const Selection& selection,
                                     const DrawnBounds& drawn, std::size_t moleculeLimit) {
  std::vector<ArrangeGroup> groups;
  // Gives the index in `groups` of each atom gathered so far. It also marks a molecule as done, so
  // that two picked atoms of one molecule make one group. The indices hold because groups are only
  // appended until the brackets are merged at the end.
  std::unordered_map<std::string, std::size_t> groupOf;

  // Molecules: a selected atom brings its whole molecule. The atoms are
  // those of `selectionAtoms`, in its order: the selected atoms, then both
  // ends of each selected bond (an atom met again is already in its group).
  std::vector<std::string_view> picked;
  for (const std::string& id : selection.atoms)
    if (doc.atoms.contains(id)) picked.push_back(id);
  for (const std::string& id : selection.bonds)
    if (const Bond* bond = doc.bonds.find(id)) {
      picked.push_back(bond->a);
      picked.push_back(bond->b);
    }
  for (std::string_view id : picked) {
    if (groupOf.count(std::string(id)) || !doc.atoms.contains(id)) continue;
    // Tested after the check for known atoms: at a limit of 2, a picked atom of a molecule already
    // gathered is passed over, and only one that would open a third group ends the loop.
    if (groups.size() == moleculeLimit) break;
    ArrangeGroup group;
    std::optional<Rect> bounds;
    for (const std::string& member : connectedAtoms(doc, id)) {
      const Atom* atom = doc.atoms.find(member);
      bounds = unionRect(bounds, pointRect(atom->x, atom->y));
      // The function may be empty, as it is when only the number of groups is wanted.
      if (drawn.labelBoxes)
        for (const Rect& box : drawn.labelBoxes(member)) bounds = unionRect(bounds, box);
      group.atoms.push_back(member);
      groupOf.emplace(member, groups.size());
    }
    group.bounds = *bounds;
    groups.push_back(std::move(group));
  }

  // Annotations that hang on atoms go with their molecule or stay out.
  IdSet setAside;
  IdSet selected;
  for (const std::string& id : selection.objects) selected.insert(id);
  // Walks the whole document and not just the selected objects, because an unselected orbital or
  // arrow on a gathered molecule has to move with it. Whatever is set aside here is skipped by the
  // step for free annotations.
  for (const auto& object : doc.objects) {
    std::optional<std::size_t> joins;
    if (const auto* orbital = object->as<OrbitalObject>()) {
      if (!orbital->at) continue;
      auto g = groupOf.find(*orbital->at);
      if (g != groupOf.end())
        joins = g->second;
      else if (selected.contains(object->id))
        setAside.insert(object->id);
    } else if (const auto* repeat = object->as<RepeatObject>()) {
      // A repeat still on a bond at either end forms no group; one that is on no bond can be moved
      // as a free annotation.
      if (repeat->ends[0].bond || repeat->ends[1].bond) setAside.insert(object->id);
      continue;
    } else if (const auto* arrow = object->as<ArrowObject>()) {
      if (!arrow->from && !arrow->to) continue;
      if (arrow->from && arrow->to) {
        // The arrow joins a molecule only when the atoms at both ends lie in one group. With ends
        // in groups 0 and 1, the second lookup differs from `common` and clears `one`.
        std::optional<std::size_t> common;
        bool one = true;
        for (const auto* target : {&arrow->from, &arrow->to})
          for (const std::string& atom : itemAtoms(doc, *target)) {
            auto g = groupOf.find(atom);
            if (g == groupOf.end() || (common && *common != g->second))
              one = false;
            else
              common = g->second;
          }
        // `common` is tested too, because two attachments to missing bonds yield no atoms and
        // would leave `one` true without a group.
        if (one && common) joins = common;
      }
      // This also covers an arrow attached at one end only: it neither joins the molecule nor
      // becomes a free group.
      if (!joins) setAside.insert(object->id);
    }
    if (!joins) continue;
    ArrangeGroup& group = groups[*joins];
    group.objects.push_back(object->id);
    // Only orbitals widen the bounds. An arrow that joins is moved along but has no say in where
    // the group's edges are.
    if (object->as<OrbitalObject>())
      if (std::optional<Rect> bounds = objectBoundsOf(drawn, object->id))
        group.bounds = unite(group.bounds, *bounds);
    setAside.insert(object->id);
  }

  // Free annotations: each selected one on its own.
  IdSet done;
  for (const std::string& id : selection.objects) {
    // The insertion comes last and fails for an identifier listed twice, so the object makes one
    // group.
    if (!doc.objects.contains(id) || setAside.contains(id) || !done.insert(id)) continue;
    std::optional<Rect> bounds = objectBoundsOf(drawn, id);
    if (!bounds) continue;
    groups.push_back(ArrangeGroup{{}, {id}, *bounds});
  }
  return mergeBracketGroups(doc, groups);
}

}  // namespace

std::vector<ArrangeGroup> arrangeGroups(const Document& doc, const Selection& selection,
                                        const DrawnBounds& drawn) {
  return makeGroups(doc, selection, drawn, std::numeric_limits<std::size_t>::max());
}

std::size_t arrangeGroupCount(const Document& doc, const Selection& selection,
                              const DrawnBounds& drawn, std::size_t atMost) {
  bool bracket = false;
  for (const std::string& id : selection.objects)
    if (const DocObject* object = doc.objects.find(id))
      bracket = bracket || object->as<BracketObject>() != nullptr;
  // Only a selected bracket merges groups: without one, groups only add up.
  std::size_t count =
      bracket ? arrangeGroups(doc, selection, drawn).size()
              : makeGroups(doc, selection, DrawnBounds{nullptr, drawn.objectBounds}, atMost).size();
  // The limit applies to molecules alone, so free annotations can carry the count past it: with a
  // limit of 2, two molecules and three texts count 5 and give 2.
  return std::min(count, atMost);
}

std::vector<ArrangeGroup> mergeBracketGroups(const Document& doc,
                                             const std::vector<ArrangeGroup>& groups) {
  std::vector<std::size_t> visit(groups.size());
  std::iota(visit.begin(), visit.end(), 0);
  // Indices are sorted and not the groups, so that `absorbed` and the leftovers keep the input
  // order. Of two nested brackets the outer comes first and takes in the inner one, which is then
  // skipped in this loop; equal areas keep their order.
  std::stable_sort(visit.begin(), visit.end(), [&](std::size_t a, std::size_t b) {
    return area(groups[a].bounds) > area(groups[b].bounds);
  });
  std::vector<bool> absorbed(groups.size(), false);
  std::vector<ArrangeGroup> merged;
  for (std::size_t i : visit) {
    const ArrangeGroup& group = groups[i];
    if (absorbed[i] || !group.atoms.empty() || group.objects.size() != 1) continue;
    const DocObject* object = doc.objects.find(group.objects.front());
    const BracketObject* bracket = object ? object->as<BracketObject>() : nullptr;
    if (!bracket) continue;
    // The test uses the bracket's own rectangle and not the growing union, so a group that sticks
    // out does not extend the bracket's reach to further groups.
    Rect inside{bracket->x, bracket->y, bracket->w, bracket->h};
    ArrangeGroup whole = group;
    // Marked before the loop, or the bracket would find its own centre inside and take itself in.
    absorbed[i] = true;
    for (std::size_t j = 0; j < groups.size(); ++j) {
      // The centre decides: for a bracket spanning x from 0 to 100, a group from 80 to 110 has its
      // centre at 95 and counts as inside on that axis.
      if (absorbed[j] || !rectContains(inside, centerOf(groups[j].bounds))) continue;
      absorbed[j] = true;
      whole.atoms.insert(whole.atoms.end(), groups[j].atoms.begin(), groups[j].atoms.end());
      whole.objects.insert(whole.objects.end(), groups[j].objects.begin(), groups[j].objects.end());
      whole.bounds = unite(whole.bounds, groups[j].bounds);
    }
    merged.push_back(std::move(whole));
  }
  // Groups no bracket took follow the merged ones, so the result can be in a different order from
  // the input.
  for (std::size_t j = 0; j < groups.size(); ++j)
    if (!absorbed[j]) merged.push_back(groups[j]);
  return merged;
}

DocumentPtr moveGroup(const DocumentPtr& doc, const ArrangeGroup& group, double dx, double dy) {
  if (std::fabs(dx) < 1e-9 && std::fabs(dy) < 1e-9) return doc;
  return moveSelection(doc, group.atoms, group.objects, dx, dy);
}

DocumentPtr alignGroups(const DocumentPtr& doc, const std::vector<ArrangeGroup>& groups,
                        AlignMode mode) {
  if (groups.size() < 2) return doc;
  Rect all = groups.front().bounds;
  for (const ArrangeGroup& g : groups) all = unite(all, g.bounds);
  DocumentPtr out = doc;
  for (const ArrangeGroup& g : groups) {
    const Rect& b = g.bounds;
    double dx = 0, dy = 0;
    switch (mode) {
      case AlignMode::Left:
        dx = all.x - b.x;
        break;
      case AlignMode::Center:
        // For groups spanning 10 to 30 and 50 to 90, the common centre is 50 and the offsets are
        // 30 and -20. The other modes compare edges in the same way, and the axis not named stays
        // at 0.
        dx = (all.x + all.w / 2) - (b.x + b.w / 2);
        break;
      case AlignMode::Right:
        dx = (all.x + all.w) - (b.x + b.w);
        break;
      case AlignMode::Top:
        dy = all.y - b.y;
        break;
      case AlignMode::Bottom:
        dy = (all.y + all.h) - (b.y + b.h);
        break;
      case AlignMode::Middle:
        dy = (all.y + all.h / 2) - (b.y + b.h / 2);
        break;
    }
    out = moveGroup(out, g, dx, dy);
  }
  return out;
}

DocumentPtr distributeGroups(const DocumentPtr& doc, const std::vector<ArrangeGroup>& groups,
                             DistributeAxis axis) {
  if (groups.size() < 3) return doc;
  bool x = axis == DistributeAxis::X;
  auto nearEdge = [&](const Rect& r) { return x ? r.x : r.y; };
  auto extent = [&](const Rect& r) { return x ? r.w : r.h; };
  std::vector<const ArrangeGroup*> sorted;
  for (const ArrangeGroup& g : groups) sorted.push_back(&g);
  // Ordered by centre and not by near edge, so a wide group does not come first merely because it
  // starts early.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const ArrangeGroup* a, const ArrangeGroup* b) {
    return nearEdge(a->bounds) + extent(a->bounds) / 2 <
           nearEdge(b->bounds) + extent(b->bounds) / 2;
  });
  double total = 0;
  for (const ArrangeGroup* g : sorted) total += extent(g->bounds);
  const Rect& first = sorted.front()->bounds;
  const Rect& last = sorted.back()->bounds;
  // The free space is shared among the gaps. Widths 10, 20 and 10 between 0 and 100 leave (100 -
  // 40) / 2 = 30, so the near edges become 0, 40 and 90. When the groups need more room than there
  // is, the gap is negative and neighbours overlap by equal amounts.
  double gap =
      (nearEdge(last) + extent(last) - nearEdge(first) - total) / double(sorted.size() - 1);
  double position = nearEdge(first);
  DocumentPtr out = doc;
  for (const ArrangeGroup* g : sorted) {
    // For the last group this comes out as 0 apart from rounding, which the threshold in
    // `moveGroup` absorbs.
    double shift = position - nearEdge(g->bounds);
    out = moveGroup(out, *g, x ? shift : 0, x ? 0 : shift);
    position += extent(g->bounds) + gap;
  }
  return out;
}

}  // namespace quorix::model
