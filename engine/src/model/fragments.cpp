/*
 * Copies part of a drawing into a free-standing fragment, scales it and puts it back under new
 * identifiers. extractFragment keeps the old identifiers, and these tie bonds and attached objects
 * together until insertFragment translates them. A reference whose target did not come along is
 * loosened at insertion, not at extraction. normalizeFragment leaves its input untouched, and
 * fragmentCenter supplies the point that insertFragment moves onto the target position.
 */
#include "model/fragments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/atom_graph.h"
#include "model/edit_steps.h"

namespace quorix::model {
namespace {

// Scales an object about the origin the way a change of the drawing's bond
// length does: positions, extents and tick sizes grow, text sizes and arrow
// bends (relative to the chord) stay.
void scaleObject(DocObject& object, double k) {
  // An object of a kind not handled in this chain is left unscaled. A new kind with coordinates
  // needs a branch here, in fragmentCenter and in insertFragment.
  if (auto* arrow = object.as<ArrowObject>()) {
    arrow->x1 *= k;
    arrow->y1 *= k;
    arrow->x2 *= k;
    arrow->y2 *= k;
  } else if (auto* repeat = object.as<RepeatObject>()) {
    for (RepeatEnd& end : repeat->ends) {
      end.x *= k;
      end.y *= k;
    }
    repeat->size *= k;
    if (repeat->labelSize) *repeat->labelSize *= k;
  } else if (auto* bracket = object.as<BracketObject>()) {
    bracket->x *= k;
    bracket->y *= k;
    bracket->w *= k;
    bracket->h *= k;
  } else if (auto* orbital = object.as<OrbitalObject>()) {
    orbital->x *= k;
    orbital->y *= k;
    orbital->size *= k;
  } else if (auto* text = object.as<TextObject>()) {
    text->x *= k;
    text->y *= k;
  }
}

}  // namespace

FragmentPtr extractFragment(const Document& doc, const Selection& selection) {
  auto fragment = std::make_shared<Fragment>();
  std::unordered_set<std::string> atoms;
  // The lookup result is dereferenced unchecked, so selectionAtoms must yield only identifiers
  // present in the document.
  for (const std::string& id : selectionAtoms(doc, selection)) {
    fragment->atoms.push_back(*doc.atoms.find(id));
    atoms.insert(id);
  }
  // Both ends have to be in the fragment; a bond that leaves the selection is dropped. A bond
  // between two chosen atoms comes along even if it was not selected itself.
  if (!atoms.empty())
    for (const auto& bond : doc.bonds)
      if (atoms.count(bond->a) && atoms.count(bond->b)) fragment->bonds.push_back(*bond);
  std::unordered_set<std::string> seen;
  for (const std::string& id : selection.objects) {
    // Unknown and repeated identifiers are skipped. The copy may still refer to atoms or bonds
    // outside the fragment.
    const DocObject* object = doc.objects.find(id);
    if (object && seen.insert(id).second) fragment->objects.push_back(*object);
  }
  return fragment;
}

// The centre is that of the extent, not the mean of the points: atoms at x = 0, 1 and 10 give 5.
Point fragmentCenter(const Fragment& fragment) {
  std::optional<Rect> box;
  for (const Atom& atom : fragment.atoms) detail::addToBox(box, atom.x, atom.y);
  for (const DocObject& object : fragment.objects) {
    if (const auto* arrow = object.as<ArrowObject>()) {
      // An arrow counts by the midpoint of its chord alone, so neither its length nor its bend
      // shifts the centre.
      detail::addToBox(box, (arrow->x1 + arrow->x2) / 2, (arrow->y1 + arrow->y2) / 2);
    } else if (const auto* bracket = object.as<BracketObject>()) {
      // Two opposite corners are enough to take in the whole bracket.
      detail::addToBox(box, bracket->x, bracket->y);
      detail::addToBox(box, bracket->x + bracket->w, bracket->y + bracket->h);
    } else if (const auto* repeat = object.as<RepeatObject>()) {
      for (const RepeatEnd& end : repeat->ends) detail::addToBox(box, end.x, end.y);
    } else if (const auto* orbital = object.as<OrbitalObject>()) {
      detail::addToBox(box, orbital->x, orbital->y);
    } else if (const auto* text = object.as<TextObject>()) {
      detail::addToBox(box, text->x, text->y);
    }
  }
  return box ? detail::boxCenter(*box) : Point{0, 0};
}

// With a median bond of 1.5 and a wanted length of 30, all coordinates are multiplied by 20. The
// median keeps a few unusually long or short bonds from setting the scale.
FragmentPtr normalizeFragment(const FragmentPtr& fragment, double bondLength) {
  std::unordered_map<std::string, const Atom*> byId;
  for (const Atom& atom : fragment->atoms) byId[atom.id] = &atom;
  std::vector<double> lengths;
  for (const Bond& bond : fragment->bonds) {
    auto a = byId.find(bond.a);
    auto b = byId.find(bond.b);
    // A bond whose end is not among the fragment's atoms has no length to measure.
    if (a == byId.end() || b == byId.end()) continue;
    lengths.push_back(
        distance(Point{a->second->x, a->second->y}, Point{b->second->x, b->second->y}));
  }
  if (lengths.empty()) return fragment;
  std::sort(lengths.begin(), lengths.end());
  // For an even number this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
  double median = lengths[lengths.size() / 2];
  // Atoms drawn on top of each other would make the factor below enormous. The negated comparison
  // also turns down NaN.
  if (!(median >= 1e-6)) return fragment;
  double k = bondLength / median;
  // Zero would collapse the drawing into a point and a negative factor would turn it by half a
  // circle.
  if (!std::isfinite(k) || k <= 0 || std::fabs(k - 1) < 0.001) return fragment;
  // Callers share the fragment through its pointer, so the scaling works on a copy.
  auto scaled = std::make_shared<Fragment>(*fragment);
  for (Atom& atom : scaled->atoms) {
    atom.x *= k;
    atom.y *= k;
  }
  for (DocObject& object : scaled->objects) scaleObject(object, k);
  return scaled;
}

// Atoms go first, then bonds, then objects, because each step needs the identifier maps filled by
// the one before. All coordinates move by the same offset, so the fragment keeps its shape.
FragmentInsertion insertFragment(const DocumentPtr& doc, const Fragment& fragment, Point point) {
  Point center = fragmentCenter(fragment);
  double dx = point.x - center.x;
  double dy = point.y - center.y;
  FragmentInsertion out{doc, {}};
  out.doc = editDocument(doc, [&](DocumentDraft& d) {
    std::unordered_map<std::string, std::string> atomIds;
    std::unordered_map<std::string, std::string> bondIds;
    for (const Atom& atom : fragment.atoms) {
      Atom copy = atom;
      copy.id = d.nextId('a');
      copy.x += dx;
      copy.y += dy;
      // The new identifier is recorded here and in out.added before the copy is moved into the
      // draft.
      atomIds[atom.id] = copy.id;
      out.added.atoms.push_back(copy.id);
      d.putAtom(std::move(copy));
    }
    // A fragment from outside may join two atoms twice; the drawing keeps one
    // bond per pair of atoms.
    std::unordered_set<std::string> joined;
    for (const Bond& bond : fragment.bonds) {
      auto a = atomIds.find(bond.a);
      auto b = atomIds.find(bond.b);
      // Drops bonds with an end outside the fragment and bonds from an atom to itself.
      if (a == atomIds.end() || b == atomIds.end() || a->second == b->second) continue;
      // The smaller identifier goes first, so a bond from a7 to a9 and one from a9 to a7 give the
      // same key.
      std::string pair =
          a->second < b->second ? a->second + '\n' + b->second : b->second + '\n' + a->second;
      // The first bond of a pair wins. A later one gets no entry in bondIds, so objects attached
      // to it come loose below.
      if (!joined.insert(pair).second) continue;
      Bond copy = bond;
      copy.id = d.nextId('b');
      copy.a = a->second;
      copy.b = b->second;
      bondIds[bond.id] = copy.id;
      out.added.bonds.push_back(copy.id);
      d.putBond(std::move(copy));
    }
    // Points an arrow end at the new atom or bond. Without a counterpart the attachment is
    // cleared, and the end stays at its shifted coordinates.
    auto remap = [&](std::optional<AttachTarget>& target) {
      if (!target) return;
      const auto& ids = target->kind == AttachKind::Atom ? atomIds : bondIds;
      auto it = ids.find(target->id);
      if (it == ids.end())
        target.reset();
      else
        target->id = it->second;
    };
    for (const DocObject& object : fragment.objects) {
      DocObject copy = object;
      copy.id = d.nextId('o');
      if (auto* arrow = copy.as<ArrowObject>()) {
        arrow->x1 += dx;
        arrow->y1 += dy;
        arrow->x2 += dx;
        arrow->y2 += dy;
        remap(arrow->from);
        remap(arrow->to);
      } else if (auto* orbital = copy.as<OrbitalObject>()) {
        orbital->x += dx;
        orbital->y += dy;
        if (orbital->at) {
          auto it = atomIds.find(*orbital->at);
          if (it == atomIds.end())
            orbital->at.reset();
          else
            orbital->at = it->second;
        }
      } else if (auto* repeat = copy.as<RepeatObject>()) {
        for (RepeatEnd& end : repeat->ends) {
          end.x += dx;
          end.y += dy;
          // The map's end() stands for both "no bond" and "bond not inserted", so the two cases
          // share one branch.
          auto it = end.bond ? bondIds.find(*end.bond) : bondIds.end();
          if (it == bondIds.end()) {
            // Starting from a fresh record keeps position and angle only and resets every other
            // field of the end, the bond reference included.
            RepeatEnd free;
            free.x = end.x;
            free.y = end.y;
            free.angle = end.angle;
            end = free;
          } else {
            end.bond = it->second;
          }
        }
      } else if (auto* bracket = copy.as<BracketObject>()) {
        bracket->x += dx;
        bracket->y += dy;
      } else if (auto* text = copy.as<TextObject>()) {
        text->x += dx;
        text->y += dy;
      }
      out.added.objects.push_back(copy.id);
      d.putObject(std::move(copy));
    }
  });
  return out;
}

}  // namespace quorix::model
