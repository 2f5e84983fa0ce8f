/*
 * Converts a formula analysis into JSON, using partsJson for the main formula and for each repeat
 * unit so that both have the same shape.
 */
#include "panels/formula_json.h"

namespace quorix::panels {
namespace {

base::Json partsJson(const std::vector<model::FormulaPart>& parts) {
  base::Json out = base::Json::array();
  for (const model::FormulaPart& p : parts) {
    base::Json part = base::Json::object();
    part.add("el", p.el);
    part.add("n", p.n);
    // Without an isotope the key is left out instead of being written as null, so a reader has to
    // test for its presence.
    if (p.isotope) part.add("isotope", *p.isotope);
    out.push(std::move(part));
  }
  return out;
}

}  // namespace

base::Json formulaRecord(const model::FormulaAnalysis& f) {
  base::Json out = base::Json::object();
  out.add("parts", partsJson(f.parts));
  out.add("charge", f.charge);
  base::Json repeats = base::Json::array();
  for (const model::RepeatFormula& r : f.repeats) {
    base::Json unit = base::Json::object();
    unit.add("parts", partsJson(r.parts));
    unit.add("charge", r.charge);
    unit.add("label", r.label);
    repeats.push(std::move(unit));
  }
  out.add("repeats", std::move(repeats));
  out.add("text", f.text);
  return out;
}

}  // namespace quorix::panels
