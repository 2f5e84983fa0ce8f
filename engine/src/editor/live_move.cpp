#include "editor/live_move.h"

#include <string_view>

#include "editor/nearby.h"
#include "model/atom_graph.h"
#include "model/attachments.h"

namespace quorix::editor {

using model::Document;
using scene::ItemKind;

namespace {

// A ring of up to eight atoms decides a double bond's side; every atom of
// such a ring lies within four bonds of any other.
constexpr int kRingReachBonds = 4;
constexpr int kRingAtoms = 8;

}  // namespace

MoveSplit::MoveSplit(model::DocumentPtr base, ScenePtr baseScene,
                     std::shared_ptr<const model::IdSet> atoms, const model::IdList& objects,
                     const scene::SceneOptions& options, const model::Document& settled)
    : base_(std::move(base)),
      baseScene_(std::move(baseScene)),
      options_(options),
      moved_(std::move(atoms)) {
  const Document& doc = *base_;
  const model::AtomGraph& graph = model::atomGraph(doc);
  auto moves = [&](std::string_view id) { return moved_->contains(id); };
  scene::SceneFilter dynamic;

  // The atoms at the ends of the bonds between a moved and an unmoved atom:
  // their labels read neighbours on both sides. Every bond at them is clipped
  // at their labels and sets its double line by their neighbours.
  // Whether each bond's first atom moves, in the order of the bonds: the
  // parts below ask again.
  std::vector<char> firstMoves;
  firstMoves.reserve(doc.bonds.size());
  for (const auto& bond : doc.bonds) {
    bool a = moves(bond->a);
    firstMoves.push_back(a);
    if (a == moves(bond->b)) continue;
    dynamic.atoms.insert(bond->a);
    dynamic.atoms.insert(bond->b);
  }
  for (const std::string& id : dynamic.atoms)
    for (const model::Neighbor& n : graph.neighbors(id)) dynamic.bonds.insert(n.bond);

  // A double bond elsewhere whose side a ring across the edge decides.
  if (!dynamic.atoms.empty()) {
    std::vector<std::string_view> seeds(dynamic.atoms.begin(), dynamic.atoms.end());
    std::unordered_set<std::string_view> near = detail::atomsNear(graph, seeds, kRingReachBonds);
    std::vector<std::string_view> ring;
    for (const auto& bond : doc.bonds) {
      if (bond->order != 2 || bond->place || dynamic.bonds.count(bond->id) ||
          !near.count(bond->a) || !near.count(bond->b))
        continue;
      if (!graph.ringThrough(*bond, kRingAtoms, ring)) continue;
      bool side = moves(bond->a);
      for (std::string_view id : ring) {
        if (moves(id) == side) continue;
        dynamic.bonds.insert(bond->id);
        break;
      }
    }
  }

  // Objects follow their anchors: a moved object whose anchors all move and
  // keep their looks is carried rigidly; an unmoved one whose anchors all
  // stay and keep their looks stays; any other is routed again.
  std::unordered_set<std::string_view> movedObjects(objects.begin(), objects.end());
  auto anchors = [&](const model::DocObject& object) {
    std::vector<std::string> out;
    auto bondAtoms = [&](const std::optional<std::string>& bondId) {
      if (const model::Bond* bond = bondId ? doc.bonds.find(*bondId) : nullptr) {
        out.push_back(bond->a);
        out.push_back(bond->b);
      }
    };
    if (const auto* arrow = object.as<model::ArrowObject>()) {
      for (const auto* target : {&arrow->from, &arrow->to})
        if (*target)
          for (std::string& id : model::attachmentAtoms(doc, **target)) out.push_back(std::move(id));
    } else if (const auto* repeat = object.as<model::RepeatObject>()) {
      for (const model::RepeatEnd& end : repeat->ends) bondAtoms(end.bond);
    } else if (const auto* orbital = object.as<model::OrbitalObject>()) {
      if (orbital->at) out.push_back(*orbital->at);
    }
    return out;
  };
  for (const auto& object : doc.objects) {
    bool carried = movedObjects.count(object->id) != 0;
    const model::DocObject* settledRecord = settled.objects.find(object->id);
    bool rigid = settledRecord == object.get();
    for (const std::string& id : anchors(*object))
      rigid = rigid && moves(id) == carried && !dynamic.atoms.count(id);
    if (!rigid) {
      dynamic.objects.insert(object->id);
      dynamicObjects_.push_back(object->id);
    } else if (carried) {
      movingObjects_.insert(object->id);
    }
  }

  // The dynamic part is drawn from the atoms near it, which the drag never
  // joins or parts: the same atoms and bonds serve every frame.
  std::vector<std::string_view> seeds(dynamic.atoms.begin(), dynamic.atoms.end());
  for (const std::string& id : dynamic.bonds) {
    if (const model::Bond* bond = doc.bonds.find(id)) {
      seeds.push_back(bond->a);
      seeds.push_back(bond->b);
    }
  }
  if (!seeds.empty()) {
    std::unordered_set<std::string_view> near =
        detail::atomsNear(graph, seeds, detail::kDrawingContextBonds);
    for (const auto& atom : doc.atoms)
      if (near.count(atom->id)) localAtoms_.push_back(atom->id);
    for (const auto& bond : doc.bonds)
      if (near.count(bond->a) && near.count(bond->b)) localBonds_.push_back(bond->id);
  }
  options_.only = std::move(dynamic);

  // Each item's primitives go to its part: runs of the scene at the press,
  // in its order of items (bonds, atoms, objects in document order).
  const scene::Scene& built = *baseScene_;
  const scene::SceneFilter& only = *options_.only;
  std::size_t item = 0;
  std::uint32_t from = 0;
  auto take = [&](MovePart part) {
    // A scene of another document value has no run for this item.
    if (item >= built.itemEnds.size()) return;
    std::uint32_t to = built.itemEnds[item++];
    if (to > from) {
      if (part == MovePart::Moving) movingCount_ += to - from;
      if (!runs_.empty() && runs_.back().part == part && runs_.back().to == from)
        runs_.back().to = to;
      else
        runs_.push_back({from, to, part});
    }
    from = to;
  };
  std::size_t b = 0;
  for (const auto& bond : doc.bonds) {
    bool firstMoved = firstMoves[b++];
    take(!only.bonds.empty() && only.bonds.count(bond->id) ? MovePart::Dynamic
         : firstMoved                                      ? MovePart::Moving
                                                           : MovePart::Still);
  }
  for (const auto& atom : doc.atoms)
    take(!only.atoms.empty() && only.atoms.count(atom->id) ? MovePart::Dynamic
         : moves(atom->id)                                 ? MovePart::Moving
                                                           : MovePart::Still);
  for (const auto& object : doc.objects) take(partOf(ItemKind::Object, object->id));
}

const std::vector<scene::Primitive>& MoveSplit::primsOf(MovePart part) const {
  std::optional<std::vector<scene::Primitive>>& prims =
      part == MovePart::Still ? still_ : moving_;
  if (!prims) {
    prims.emplace();
    const auto& all = baseScene_->prims;
    for (const Run& run : runs_)
      if (run.part == part) prims->insert(prims->end(), all.begin() + run.from, all.begin() + run.to);
  }
  return *prims;
}

MovePart MoveSplit::partOf(ItemKind kind, const std::string& id) const {
  const scene::SceneFilter& dynamic = *options_.only;
  switch (kind) {
    case ItemKind::Bond: {
      if (dynamic.bonds.count(id)) return MovePart::Dynamic;
      const model::Bond* bond = base_->bonds.find(id);
      return bond && moved_->contains(bond->a) ? MovePart::Moving : MovePart::Still;
    }
    case ItemKind::Atom:
      if (dynamic.atoms.count(id)) return MovePart::Dynamic;
      return moved_->contains(id) ? MovePart::Moving : MovePart::Still;
    case ItemKind::Object:
      if (dynamic.objects.count(id)) return MovePart::Dynamic;
      return movingObjects_.count(id) ? MovePart::Moving : MovePart::Still;
  }
  return MovePart::Still;
}

bool MoveSplit::covers(const Document& doc, const Document& carried) const {
  const Document& base = *base_;
  if (doc.style != base.style || doc.atoms.size() != base.atoms.size() ||
      doc.bonds.size() != base.bonds.size() || doc.objects.size() != base.objects.size() ||
      carried.objects.size() != base.objects.size())
    return false;
  const scene::SceneFilter& dynamic = *options_.only;
  auto was = base.objects.begin();
  auto moved = carried.objects.begin();
  for (const auto& object : doc.objects) {
    const auto& atPress = *was;
    const auto& carriedRecord = *moved;
    ++was;
    ++moved;
    if (object->id != atPress->id) return false;
    if (dynamic.objects.count(object->id)) continue;
    const auto& expected = movingObjects_.count(object->id) ? carriedRecord : atPress;
    if (object != expected) return false;
  }
  return true;
}

MoveSplit::Dynamic MoveSplit::dynamicPart(const Document& doc) const {
  Dynamic out;
  if (localAtoms_.empty() && dynamicObjects_.empty()) return out;
  model::DocumentPtr local = model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
    d.setStyle(doc.style);
    for (const std::string& id : localAtoms_)
      if (const model::Atom* atom = doc.atoms.find(id)) d.putAtom(*atom);
    for (const std::string& id : localBonds_)
      if (const model::Bond* bond = doc.bonds.find(id)) d.putBond(*bond);
    for (const std::string& id : dynamicObjects_)
      if (const model::DocObject* object = doc.objects.find(id)) d.putObject(*object);
  });
  scene::Scene built = scene::buildScene(*local, options_);
  out.prims = std::move(built.prims);
  out.objectBounds = std::move(built.objectBounds);
  return out;
}

}  // namespace quorix::editor
