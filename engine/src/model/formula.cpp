/*
 * Counts the atoms of a document, or of a chosen list, into element totals and turns these into
 * text, masses and composition. analyzeFormula sends each atom to the main FormulaCounter or to
 * the counter of one symbolic repeat unit; the counters merge equal parts, and parts() returns
 * them in Hill order. finishFormula then derives masses, percentages and text from those parts, so
 * it has to run after counting is done. sumFormulas enters the same path with counts that were
 * already made.
 */
#include "model/formula.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/number_text.h"
#include "chemistry/elements.h"
#include "chemistry/label_tokens.h"
#include "model/atom_graph.h"
#include "model/repeat.h"

namespace quorix::model {
namespace {

// The Hill-order key: class, symbol padded to three, mass number padded to four.
std::string hillKey(const FormulaPart& part, bool carbon) {
  // Natural carbon gives "0C  0000" and carbon-13 "0C  0013" when carbon is present. The fixed
  // widths let a plain string comparison order mass numbers by value: unpadded, "2" would sort
  // after "13".
  std::string key;
  key += carbon && part.el == "C" ? '0' : carbon && part.el == "H" ? '1' : '2';
  key += part.el;
  if (part.el.size() < 3) key.append(3 - part.el.size(), ' ');
  std::string mass = base::numberToText(part.isotope ? *part.isotope : 0);
  if (mass.size() < 4) key.append(4 - mass.size(), '0');
  key += mass;
  return key;
}

}  // namespace

// Carbon-13 gives "13|C" and natural carbon "|C"; the bar stays in both, so the mass number and
// the symbol cannot run together.
std::string formulaPartKey(std::string_view el, std::optional<int> isotope) {
  std::string key = isotope ? base::numberToText(*isotope) : std::string();
  key += '|';
  key += el;
  return key;
}

// A linear search merges equal parts, so one element can hold several entries that differ in
// isotope. A negative n is subtracted; an entry that falls to zero or below stays in counted_ and
// is left out by parts().
void FormulaCounter::add(std::string_view el, double n, std::optional<int> isotope) {
  if (n == 0) return;
  for (FormulaPart& part : counted_)
    if (part.el == el && part.isotope == isotope) {
      part.n += n;
      return;
    }
  counted_.push_back(FormulaPart{std::string(el), isotope, n});
}

std::vector<FormulaPart> FormulaCounter::parts() const {
  std::vector<FormulaPart> out;
  for (const FormulaPart& part : counted_)
    if (part.n > 0) out.push_back(part);
  return hillOrder(std::move(out));
}

// An unknown symbol is skipped: it adds no mass and does not withdraw the exact mass. A natural
// element without a monoisotopic mass does withdraw it, while the average weight still counts that
// element.
FormulaMasses formulaMasses(const std::vector<FormulaPart>& parts, double charge) {
  FormulaMasses out;
  bool exact = true;
  double exactSum = 0;
  for (const FormulaPart& part : parts) {
    const chemistry::Element* element = chemistry::elementBySymbol(part.el);
    if (!element) continue;
    // A named isotope has one definite mass, so the same value goes into both the average and the
    // exact sum.
    double unit = part.isotope ? chemistry::isotopeMass(part.el, *part.isotope) : element->weight;
    out.weight += unit * part.n;
    out.byElement[part.el] += unit * part.n;
    if (part.isotope)
      exactSum += unit * part.n;
    else if (element->mono)
      exactSum += *element->mono * part.n;
    else
      exact = false;
  }
  // A charge of +1 means one electron fewer, so one electron mass is taken off; a negative charge
  // adds mass. The average weight gets no such correction.
  if (exact) out.exact = exactSum - charge * chemistry::electronMass;
  return out;
}

std::vector<FormulaPart> hillOrder(std::vector<FormulaPart> parts) {
  // Isotopes of carbon count as carbon here. This has to be settled before the loop below moves
  // the parts away.
  bool carbon =
      std::any_of(parts.begin(), parts.end(), [](const FormulaPart& p) { return p.el == "C"; });
  std::vector<std::pair<std::string, FormulaPart>> keyed;
  keyed.reserve(parts.size());
  // std::move is only a cast, so hillKey still reads an intact part; the move happens when the
  // pair is built from both finished arguments.
  for (FormulaPart& part : parts) keyed.emplace_back(hillKey(part, carbon), std::move(part));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FormulaPart> out;
  out.reserve(keyed.size());
  for (auto& [key, part] : keyed) out.push_back(std::move(part));
  return out;
}

// A charge of 2 gives "2+", and a charge of 1 only "+".
std::string chargeText(double charge) {
  if (charge == 0) return {};
  double size = charge < 0 ? -charge : charge;
  std::string text = size > 1 ? base::numberToText(size) : std::string();
  text += charge > 0 ? "+" : "\u2212";
  return text;
}

std::string formulaText(const std::vector<FormulaPart>& parts, double charge) {
  std::string text;
  for (const FormulaPart& part : parts) {
    if (part.isotope)
      text += "[" + base::numberToText(*part.isotope) + part.el + "]";
    else
      text += part.el;
    // A count of 1 is left unwritten: one natural carbon and one carbon-13 read "C[13C]".
    if (part.n > 1) text += base::numberToText(part.n);
  }
  return text + chargeText(charge);
}

namespace {

// The parts, charge, masses, composition and text of the counted atoms.
void finishFormula(FormulaAnalysis& out, const FormulaCounter& counter) {
  out.parts = counter.parts();
  out.charge = counter.charge;
  FormulaMasses masses = formulaMasses(out.parts, out.charge);
  out.weight = masses.weight;
  out.exact = masses.exact;
  // The weight is the divisor below; with no known element it is 0 and the composition stays
  // empty.
  if (out.weight != 0) {
    IdSet listed;
    for (const FormulaPart& part : out.parts) {
      auto share = masses.byElement.find(part.el);
      // byElement joins the isotopes of an element, so a symbol is listed once, at its first place
      // in Hill order, with the share of all its isotopes.
      if (share == masses.byElement.end() || !listed.insert(part.el)) continue;
      out.composition.push_back({part.el, share->second / out.weight * 100});
    }
  }
  out.text = formulaText(out.parts, out.charge);
}

}  // namespace

// Counts and charges are added and the masses worked out afresh from the totals. Repeats and the
// multiplied flag of the inputs are not carried over, hence the condition on repeat units.
std::optional<FormulaAnalysis> sumFormulas(const std::vector<const FormulaAnalysis*>& formulas) {
  FormulaAnalysis out;
  FormulaCounter counter;
  for (const FormulaAnalysis* f : formulas) {
    for (const FormulaPart& part : f->parts) counter.add(part.el, part.n, part.isotope);
    counter.charge += f->charge;
    out.atomCount += f->atomCount;
    out.heavyAtoms += f->heavyAtoms;
    out.partial = out.partial || f->partial;
  }
  if (out.atomCount == 0) return std::nullopt;
  finishFormula(out, counter);
  return out;
}

std::optional<FormulaAnalysis> analyzeFormula(const Document& doc,
                                              const std::optional<IdList>& atomIds) {
  const std::vector<RepeatUnit>& units = repeatUnits(doc);
  std::vector<const RepeatUnit*> numeric, symbolic;
  for (const RepeatUnit& unit : units)
    (unit.count.kind == RepeatCountKind::Number ? numeric : symbolic).push_back(&unit);
  // Smallest first, so that an atom in nested symbolic units is claimed by the innermost one;
  // units of equal size keep their document order.
  std::stable_sort(symbolic.begin(), symbolic.end(), [](const RepeatUnit* a, const RepeatUnit* b) {
    return a->atoms.size() < b->atoms.size();
  });

  FormulaAnalysis out;
  FormulaCounter main;
  // Runs parallel to symbolic; an entry stays empty until an atom falls into its unit.
  std::vector<std::optional<FormulaCounter>> unitCounters(symbolic.size());

  const AtomGraph* graph = nullptr;  // asked for once, by the first atom that needs it
  auto count = [&](const Atom& atom) {
    // Factors of nested numeric units multiply: an atom in a unit of 2 inside a unit of 3 counts 6
    // times. This also holds for atoms that go to a symbolic unit's counter.
    double d = 1;
    for (const RepeatUnit* unit : numeric)
      if (unit->atoms.contains(atom.id)) d *= unit->count.value;
    if (d != 1) out.multiplied = true;
    FormulaCounter* counter = &main;
    for (std::size_t i = 0; i < symbolic.size(); ++i)
      if (symbolic[i]->atoms.contains(atom.id)) {
        if (!unitCounters[i]) unitCounters[i].emplace();
        counter = &*unitCounters[i];
        break;
      }
    out.atomCount += d;
    counter->charge += atom.charge * d;
    if (atom.label) {
      auto formula = chemistry::parseLabelFormula(*atom.label);
      if (formula && formula->counts) {
        for (const auto& [el, n] : *formula->counts) counter->add(el, n * d);
        counter->charge += formula->charge * d;
      } else {
        // The atom is still in atomCount and its own charge is still added; only its elements are
        // missing from the formula.
        out.partial = true;
      }
      out.heavyAtoms += d;
    } else if (chemistry::isElement(atom.el)) {
      if (atom.el != "H") out.heavyAtoms += d;
      counter->add(atom.el, d, atom.isotope);
      if (!graph) graph = &atomGraph(doc);
      // The hydrogen count comes from the graph of the whole document, so it does not depend on
      // which atoms were asked for.
      counter->add("H", graph->state(atom.id).h * d);
    } else {
      out.partial = true;
    }
  };

  if (atomIds) {
    // The views point into the strings of atomIds, which outlive the set. Repeated and unknown
    // identifiers are passed over.
    std::unordered_set<std::string_view> seen;
    seen.reserve(atomIds->size());
    for (const std::string& id : *atomIds)
      if (const Atom* atom = doc.atoms.find(id); atom && seen.insert(id).second) count(*atom);
  } else {
    for (const auto& atom : doc.atoms) count(*atom);
  }
  if (out.atomCount == 0) return std::nullopt;
  // This assigns out.text, so it must come before the loop, which appends the repeat units to it.
  // Weight and composition therefore cover the main counter only.
  finishFormula(out, main);
  for (std::size_t i = 0; i < symbolic.size(); ++i) {
    if (!unitCounters[i]) continue;
    RepeatFormula repeat;
    repeat.label = symbolic[i]->count.text;
    repeat.parts = unitCounters[i]->parts();
    repeat.charge = unitCounters[i]->charge;
    FormulaMasses unitMasses = formulaMasses(repeat.parts, repeat.charge);
    repeat.weight = unitMasses.weight;
    repeat.exact = unitMasses.exact;
    repeat.text = formulaText(repeat.parts, repeat.charge);
    // A unit of CH2 with the label "n" appends "(CH2)n"; the unit's own charge text stands inside
    // the brackets.
    out.text += "(" + repeat.text + ")" + repeat.label;
    out.repeats.push_back(std::move(repeat));
  }
  return out;
}

}  // namespace quorix::model
