#include "editor/scene_update.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "editor/nearby.h"
#include "model/atom_graph.h"
#include "model/record_diff.h"

namespace quorix::editor {

using model::Document;

namespace {

// A double bond's side is set by the rings of up to eight atoms through it,
// whose atoms lie within four bonds of each other.
constexpr int kRingReachBonds = 4;

using IdSet = std::unordered_set<std::string_view>;

// Where each item's primitives run in a scene of `doc`: per kind, by id.
struct Runs {
  std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>> items[3];
};

Runs runsOf(const Document& doc, const scene::Scene& built) {
  Runs runs;
  std::size_t item = 0;
  std::uint32_t from = 0;
  auto take = [&](int kind, std::string_view id) {
    std::uint32_t to = built.itemEnds[item++];
    runs.items[kind].emplace(id, std::pair{from, to});
    from = to;
  };
  for (const auto& bond : doc.bonds) take(0, bond->id);
  for (const auto& atom : doc.atoms) take(1, atom->id);
  for (const auto& object : doc.objects) take(2, object->id);
  return runs;
}

// True when the drawing's bounds stay those of the scene before: every
// primitive and atom position the edit took away or brought lies well inside
// them, so each side is still reached by an item the edit left alone (and
// no walk of the whole drawing is needed).
bool boundsKept(const scene::Scene& was, const std::vector<char>& usedBefore,
                const scene::Scene& drawn, const model::RecordDiff<model::Atom>& atoms) {
  if (!was.bounds) return false;
  const scene::Rect& b = *was.bounds;
  double x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
  double margin = 1e-9 * (1 + std::abs(x0) + std::abs(x1) + std::abs(y0) + std::abs(y1));
  x0 += margin;
  y0 += margin;
  x1 -= margin;
  y1 -= margin;
  auto inside = [&](double left, double top, double right, double bottom) {
    return left > x0 && top > y0 && right < x1 && bottom < y1;
  };
  auto primsInside = [&](const std::vector<scene::Primitive>& prims, std::size_t from,
                         std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      scene::Rect r = scene::primBounds(prims[i]);
      if (!inside(r.x, r.y, r.x + r.w, r.y + r.h)) return false;
    }
    return true;
  };
  std::uint32_t from = 0;
  for (std::size_t item = 0; item < usedBefore.size(); ++item) {
    std::uint32_t to = was.itemEnds[item];
    if (!usedBefore[item] && !primsInside(was.prims, from, to)) return false;
    from = to;
  }
  // The small scene draws only the redrawn items.
  if (!primsInside(drawn.prims, 0, drawn.prims.size())) return false;
  for (const model::Atom* atom : atoms.gone)
    if (!inside(atom->x, atom->y, atom->x, atom->y)) return false;
  for (const model::Atom* atom : atoms.changed)
    if (!inside(atom->x, atom->y, atom->x, atom->y)) return false;
  return true;
}

}  // namespace

std::optional<UpdatedScene> updateScene(const Document& before, const scene::Scene& was,
                                        const Document& after,
                                        const scene::SceneOptions& options,
                                        std::shared_ptr<const model::AtomGraph> wasGraph) {
  if (options.only || before.style != after.style) return std::nullopt;
  std::size_t itemsBefore = before.bonds.size() + before.atoms.size() + before.objects.size();
  if (was.itemEnds.size() != itemsBefore) return std::nullopt;
  // Beyond this many changed records a drawing of the whole is as quick.
  std::size_t limit = std::max<std::size_t>(64, itemsBefore / 16);
  model::RecordDiff<model::Bond> bonds;
  model::RecordDiff<model::Atom> atoms;
  model::RecordDiff<model::DocObject> objects;
  if (!model::diffRecords(before.bonds, after.bonds, limit, bonds) ||
      !model::diffRecords(before.atoms, after.atoms, limit, atoms) ||
      !model::diffRecords(before.objects, after.objects, limit, objects))
    return std::nullopt;

  // The atoms an edit touches: changed, new or removed atoms and the ends of
  // changed, new or removed bonds.
  std::vector<std::string_view> seeds;
  for (const model::Atom* atom : atoms.changed) seeds.push_back(atom->id);
  for (const model::Atom* atom : atoms.gone) seeds.push_back(atom->id);
  for (const auto* list : {&bonds.changed, &bonds.gone})
    for (const model::Bond* bond : *list) {
      seeds.push_back(bond->a);
      seeds.push_back(bond->b);
    }

  // What may draw differently: the labels of those atoms and their
  // neighbours (the hydrogens turn to the free side), every bond at them
  // (clipped at the labels, their double lines set by the neighbours), double
  // bonds whose ring may pass through them, and the changed objects (an
  // object draws from its own record alone).
  model::GraphEdit edit{atoms.changed, atoms.gone, bonds.changed, bonds.gone};
  const model::AtomGraph& graph =
      model::atomGraphAfter(before, after, model::keepsOrder(bonds) ? &edit : nullptr,
                            std::move(wasGraph));
  scene::SceneFilter redraw;
  IdSet labels = detail::atomsNear(graph, seeds, 1);
  for (std::string_view id : labels) {
    redraw.atoms.emplace(id);
    for (const model::Neighbor& n : graph.neighbors(id)) redraw.bonds.insert(n.bond);
  }
  for (const model::Bond* bond : bonds.changed) redraw.bonds.insert(bond->id);
  IdSet ringReach = detail::atomsNear(graph, seeds, kRingReachBonds);
  for (std::string_view id : ringReach)
    for (const model::Neighbor& n : graph.neighbors(id)) {
      if (redraw.bonds.count(n.bond) || !ringReach.count(n.atom)) continue;
      const model::Bond* bond = after.bonds.find(n.bond);
      if (bond && bond->order == 2 && !bond->place) redraw.bonds.insert(n.bond);
    }
  for (const model::DocObject* object : objects.changed) redraw.objects.insert(object->id);

  // The redrawn items are drawn from the atoms within a few bonds of them.
  std::vector<std::string_view> around(labels.begin(), labels.end());
  for (const std::string& id : redraw.bonds)
    if (const model::Bond* bond = after.bonds.find(id)) {
      around.push_back(bond->a);
      around.push_back(bond->b);
    }
  IdSet near = detail::atomsNear(graph, around, detail::kDrawingContextBonds);
  model::DocumentPtr local =
      model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
        d.setStyle(after.style);
        detail::putNear(d, after, graph, near);
        for (const model::DocObject* object : objects.changed) d.putObject(*object);
      });
  scene::SceneOptions localOptions = options;
  localOptions.only = std::move(redraw);
  scene::Scene drawn = scene::buildScene(*local, localOptions);
  const scene::SceneFilter& again = *localOptions.only;
  Runs fresh = runsOf(*local, drawn);

  // Every item in the edited document's order: the redrawn ones from the
  // small scene, the others from the scene before.
  UpdatedScene out;
  scene::Scene& built = out.scene;
  built.prims.reserve(was.prims.size() + drawn.prims.size());
  built.itemEnds.reserve(after.bonds.size() + after.atoms.size() + after.objects.size());
  std::uint32_t offsets[3] = {0, static_cast<std::uint32_t>(before.bonds.size()),
                              static_cast<std::uint32_t>(before.bonds.size() + before.atoms.size())};
  // The items of the scene before whose primitives the new one keeps.
  std::vector<char> usedBefore(was.itemEnds.size(), 0);
  auto place = [&](int kind, const std::string& id, bool redrawn, int source) {
    if (redrawn) {
      auto it = fresh.items[kind].find(id);
      if (it == fresh.items[kind].end()) return false;
      built.prims.insert(built.prims.end(), drawn.prims.begin() + it->second.first,
                         drawn.prims.begin() + it->second.second);
    } else {
      if (source < 0) return false;
      std::size_t item = offsets[kind] + static_cast<std::size_t>(source);
      usedBefore[item] = 1;
      std::uint32_t from = item == 0 ? 0 : was.itemEnds[item - 1];
      built.prims.insert(built.prims.end(), was.prims.begin() + from,
                         was.prims.begin() + was.itemEnds[item]);
    }
    built.itemEnds.push_back(static_cast<std::uint32_t>(built.prims.size()));
    return true;
  };
  // Membership of the redrawn items by record (a pointer compare per item
  // rather than a hash of every identifier).
  std::vector<const void*> redrawnRecords;
  redrawnRecords.reserve(again.bonds.size() + again.atoms.size() + again.objects.size());
  for (const std::string& id : again.bonds)
    if (const model::Bond* bond = after.bonds.find(id)) redrawnRecords.push_back(bond);
  for (const std::string& id : again.atoms)
    if (const model::Atom* atom = after.atoms.find(id)) redrawnRecords.push_back(atom);
  for (const std::string& id : again.objects)
    if (const model::DocObject* object = after.objects.find(id)) redrawnRecords.push_back(object);
  std::sort(redrawnRecords.begin(), redrawnRecords.end(), std::less<const void*>());
  auto isRedrawn = [&](const void* record) {
    return std::binary_search(redrawnRecords.begin(), redrawnRecords.end(), record,
                              std::less<const void*>());
  };

  std::size_t j = 0;
  for (const auto& bond : after.bonds) {
    bool redrawn = isRedrawn(bond.get());
    int source = bonds.source[j];
    if (!place(0, bond->id, redrawn, source)) return std::nullopt;
    out.kept.kinds[0].push_back(!redrawn && source == static_cast<int>(j));
    ++j;
  }
  // The label boxes and the valence errors of the atoms before, by their
  // place there: both lists keep the atoms' order, so one walk pairs them.
  std::vector<const std::vector<scene::Rect>*> boxesBefore(before.atoms.size(), nullptr);
  std::vector<char> issueBefore(before.atoms.size(), 0);
  {
    auto box = was.labelBoxes.begin();
    auto issue = was.issues.begin();
    std::size_t i = 0;
    for (const auto& atom : before.atoms) {
      if (box != was.labelBoxes.end() && box->first == atom->id)
        boxesBefore[i] = &(box++)->second;
      if (issue != was.issues.end() && *issue == atom->id) issueBefore[i] = 1, ++issue;
      ++i;
    }
    if (box != was.labelBoxes.end() || issue != was.issues.end()) return std::nullopt;
  }
  IdSet issuesDrawn(drawn.issues.begin(), drawn.issues.end());
  built.labelBoxes.reserve(was.labelBoxes.size() + drawn.labelBoxes.size());
  j = 0;
  for (const auto& atom : after.atoms) {
    bool redrawn = isRedrawn(atom.get());
    int source = atoms.source[j];
    if (!place(1, atom->id, redrawn, source)) return std::nullopt;
    out.kept.kinds[1].push_back(!redrawn && source == static_cast<int>(j));
    const auto* boxes = redrawn ? drawn.labelBoxes.find(atom->id)
                                : boxesBefore[static_cast<std::size_t>(source)];
    if (boxes) built.labelBoxes.put(atom->id, *boxes);
    if (redrawn ? issuesDrawn.count(atom->id) != 0
                : issueBefore[static_cast<std::size_t>(source)] != 0)
      built.issues.push_back(atom->id);
    ++j;
  }
  j = 0;
  for (const auto& object : after.objects) {
    bool redrawn = isRedrawn(object.get());
    int source = objects.source[j];
    if (!place(2, object->id, redrawn, source)) return std::nullopt;
    out.kept.kinds[2].push_back(!redrawn && source == static_cast<int>(j));
    const model::Rect* bounds =
        redrawn ? drawn.objectBounds.find(object->id) : was.objectBounds.find(object->id);
    if (!bounds) return std::nullopt;
    built.objectBounds.put(object->id, *bounds);
    ++j;
  }
  built.bounds = boundsKept(was, usedBefore, drawn, atoms)
                     ? was.bounds
                     : scene::drawingBounds(built.prims, after);
  return out;
}

void deriveAtomGraph(const Document& before, const Document& after) {
  if (&before == &after || model::builtAtomGraph(after)) return;
  std::shared_ptr<const model::AtomGraph> was = model::builtAtomGraph(before);
  if (!was) return;
  std::size_t limit = std::max<std::size_t>(64, after.atoms.size() / 16);
  // The places where the two versions hold other records, found by skipping
  // what they share (a record moved to another place shows as gone there
  // and new here: the atoms at both its ends get new lists).
  model::GraphEdit edit;
  auto collect = [](auto& now, auto& gone) {
    return [&now, &gone](const auto& was, const auto& record) {
      if (record) now.push_back(record.get());
      if (was) gone.push_back(was.get());
    };
  };
  if (!after.atoms.forEachChange(before.atoms, limit, collect(edit.atoms, edit.goneAtoms)) ||
      !after.bonds.forEachChange(before.bonds, limit, collect(edit.bonds, edit.goneBonds)))
    return;
  std::shared_ptr<const model::AtomGraph> derived = was->derive(after, edit);
  if (derived) after.caches().get<model::AtomGraph>([&] { return derived; });
}

}  // namespace quorix::editor
