/*
 * Reads typed text as an element symbol or as a free label, resolves what the ring tool would
 * attach to at a point, and gives back the text an atom shows. Label typing runs in stages: trim,
 * read as a symbol, test against the exceptions, then set either the element or the label. Results
 * depend on the arguments alone, and documents are answered as values, not changed in place.
 */
#include "editor/tools.h"

#include <array>

#include "base/text.h"
#include "chemistry/elements.h"
#include "chemistry/label_tokens.h"
#include "editor/hit_test.h"
#include "model/atom_edits.h"

namespace quorix::editor {
namespace {

constexpr std::array<std::string_view, 11> kLabelExceptions{"Ac", "Pr", "Ts", "Cy", "Tf", "Ms",
                                                            "Bu", "Bn", "Bz", "Tr", "Ar"};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool isLabelException(std::string_view text) {
  for (std::string_view e : kLabelExceptions)
    if (e == text) return true;
  return false;
}

std::optional<std::string> typedElement(std::string_view text) {
  std::string t = base::trimJs(text);
  if (t.empty()) return std::nullopt;
  // Case-insensitive reading is kept for text typed all in lower case; "CO"
  // or "NO" written in capitals mean groups, never cobalt or nobelium.
  if (base::toLowerJs(t) == t) return chemistry::parseElementSymbol(t);
  if (chemistry::isElement(t)) return t;
  std::optional<std::string> el = chemistry::labelElement(t);
  // The text must begin with the element found: "OH" starts with O and is read as oxygen, while
  // "HO" does not and stays a label.
  if (el && startsWith(t, *el)) return el;
  return std::nullopt;
}

model::DocumentPtr applyAtomLabel(const model::DocumentPtr& doc, const model::IdList& atoms,
                                  std::string_view text) {
  std::string t = base::trimJs(text);
  // The same pointer goes back, so a commit of it makes no undo entry.
  if (t.empty()) return doc;
  std::optional<std::string> el = typedElement(t);
  // The exceptions hold in any letter case: "ar" is aryl as much as "Ar" is.
  if (el && !isLabelException(t) && !isLabelException(*el))
    return model::setElement(doc, atoms, *el);
  return model::setLabel(doc, atoms, t);
}

model::RingTarget ringToolTarget(const model::Document& doc, const scene::Scene& scene,
                                 model::Point p, double zoom) {
  std::optional<HitResult> hit = hitTest(doc, scene, p, zoom, HitOptions::noObjects());
  if (!hit) return model::RingTarget::onPoint(p);
  // Objects are left out of the hit test, so a hit other than an atom is taken as a bond.
  if (hit->kind == HitKind::Atom) return model::RingTarget::onAtom(hit->id);
  return model::RingTarget::onBond(hit->id, p);
}

std::string atomLabelText(const model::Document& doc, std::string_view atomId) {
  const model::Atom* atom = doc.atoms.find(atomId);
  if (!atom) return {};
  return atom->label ? *atom->label : atom->el;
}

}  // namespace quorix::editor
