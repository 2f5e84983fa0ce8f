/*
 * Turns part of a drawing into a JSON record of atoms and bonds, and turns such a record back into
 * a drawing fragment. The writer numbers atoms in the order it emits them, and bonds refer to
 * those positions, so atoms must be complete before bonds start. The reader gives atoms and bonds
 * new ids, pulls numbers into range and skips unusable bonds. It measures the mean bond length
 * before it draws stated hydrogens, which are placed at that length. The two formats overlap but
 * are not mirror images: "keep" and "implicitHydrogens" are only written, "symbol" and "hydrogens"
 * only read.
 */
#include "interchange/structure_record.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/json.h"
#include "base/number_text.h"
#include "chemistry/elements.h"
#include "interchange/molfile.h"
#include "interchange/open_geometry.h"
#include "model/geometry.h"

namespace quorix::interchange {

namespace {

// Applied to both signs, and only on reading; the writer emits the charge as it stands.
constexpr int kMaxCharge = 9;
constexpr int kMaxIsotope = 400;
// Coordinates beyond this many bond lengths are no drawing.
constexpr double kMaxCoordinate = 1e6;

// These words must match the ones the reader compares against. An empty result makes the writer
// leave the key out.
std::string_view stereoText(model::BondStereo stereo) {
  switch (stereo) {
    case model::BondStereo::Wedge:
      return "wedge";
    case model::BondStereo::Hash:
      return "hash";
    case model::BondStereo::Wavy:
      return "wavy";
    default:
      return "";
  }
}

// Accepts null, so the result of a lookup can be passed straight in. A missing, non-numeric or
// non-finite value gives the fallback, while a number out of range moves to the nearer bound: a
// charge of 12 reads as 9, a charge given as a string as 0. Fractions survive here and are cut off
// by the callers' casts to int.
double clampNumber(const base::Json* value, double low, double high, double fallback) {
  if (!value || !value->isNumber() || !std::isfinite(value->asNumber())) return fallback;
  return std::clamp(value->asNumber(), low, high);
}

// The Molfile symbol a record gives an atom that is no element: "*" (the
// placeholder "X") unless it gives a short text of its own.
constexpr std::size_t kMaxSymbolLength = 40;
std::string_view placeholderSymbol(const base::Json* symbol) {
  if (!symbol || !symbol->isString()) return "*";
  std::string_view text = symbol->asString();
  if (text.empty() || text.size() > kMaxSymbolLength) return "*";
  // The cast keeps UTF-8 bytes above 0x7f from turning negative where char is signed, which would
  // make them count as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return "*";
  return text;
}

// Callers append the atom or bond first and pass the new size, so numbering starts at 1: "m1",
// "mb1".
std::string numbered(std::string_view prefix, std::size_t n) {
  return std::string(prefix) + std::to_string(n);
}

// The implicit hydrogens of each named atom (a placeholder has none) with the
// bonds among the named atoms only: a bond to an atom left out stands for a
// hydrogen, as in a Molfile of the same atoms.
std::unordered_map<std::string_view, int> hydrogensAmong(const model::Document& doc,
                                                         const model::IdList& atomIds) {
  // The whole set is gathered before any bond is summed, since an atom may be bonded to one that
  // comes later in the list.
  std::unordered_set<std::string_view> named;
  for (const std::string& id : atomIds)
    if (doc.atoms.find(id)) named.insert(id);
  std::unordered_map<std::string_view, int> out;
  for (std::string_view id : named) {
    const model::Atom* a = doc.atoms.find(id);
    if (a->label || !chemistry::isElement(a->el)) {
      out.emplace(a->id, 0);
      continue;
    }
    int sum = 0;
    for (const model::Neighbor& n : model::neighborsOf(doc, id)) {
      const model::Bond* b = doc.bonds.find(n.bond);
      // With only the two carbons of ethanol named, the bond to oxygen is not counted: that carbon
      // has a sum of 1 and gets 3 hydrogens instead of 2.
      if (b && named.count(n.atom)) sum += b->order;
    }
    out.emplace(a->id, chemistry::implicitHydrogens(a->el, a->charge, a->radical.value_or(0), sum)
                           .hydrogens);
  }
  return out;
}

}  // namespace

RecordWrite writeStructureRecord(const model::Document& doc, const model::IdList& atomIds,
                                 const RecordOptions& options) {
  RecordWrite w;
  // Coordinates are written in bond lengths: with a unit of 40, x = 80 becomes 2. The fallback
  // avoids dividing by zero.
  double unit = doc.style.bondLength > 0 ? doc.style.bondLength : 40;
  std::unordered_map<std::string_view, std::size_t> index;
  std::unordered_map<std::string_view, int> hydrogens;
  if (options.implicitHydrogens) hydrogens = hydrogensAmong(doc, atomIds);
  std::string& out = w.text;
  out += "{\"atoms\":[";
  for (const std::string& id : atomIds) {
    const model::Atom* a = doc.atoms.find(id);
    // Unknown ids and repeats are skipped before anything is written, so `order`, `index` and the
    // JSON array stay in step.
    if (!a || index.count(a->id)) continue;
    index.emplace(a->id, w.order.size());
    bool placeholder = a->label.has_value() || !chemistry::isElement(a->el);
    if (!w.order.empty()) out += ',';
    out += "{\"el\":";
    // An empty element marks a placeholder. Its label is not written, nor is its isotope.
    base::appendJsonString(out, placeholder ? std::string_view() : std::string_view(a->el));
    out += ",\"charge\":" + std::to_string(a->charge);
    out += ",\"x\":" + base::numberToText(a->x / unit);
    out += ",\"y\":" + base::numberToText(a->y / unit);
    if (a->isotope && !placeholder) out += ",\"isotope\":" + std::to_string(*a->isotope);
    if (a->radical) out += ",\"radical\":" + std::to_string(*a->radical);
    // Map numbers start at 1 because the reader uses 0 for an atom without one.
    if (options.mapAtoms) out += ",\"map\":" + std::to_string(w.order.size() + 1);
    if (options.keep.contains(a->id)) out += ",\"keep\":true";
    if (options.implicitHydrogens)
      out += ",\"implicitHydrogens\":" + std::to_string(hydrogens[a->id]);
    out += '}';
    w.order.push_back(a->id);
    if (placeholder) ++w.placeholders;
  }
  out += "],\"bonds\":[";
  bool first = true;
  for (const auto& b : doc.bonds) {
    auto ia = index.find(b->a);
    auto ib = index.find(b->b);
    // A bond with only one end in the selection is dropped, in line with how `hydrogensAmong`
    // counts.
    if (ia == index.end() || ib == index.end()) continue;
    if (!first) out += ',';
    first = false;
    out += "{\"a\":" + std::to_string(ia->second) + ",\"b\":" + std::to_string(ib->second) +
           ",\"order\":" + std::to_string(b->order);
    std::string_view stereo = b->order == 1 ? stereoText(b->stereo) : std::string_view();
    if (!stereo.empty()) {
      out += ",\"stereo\":";
      base::appendJsonString(out, stereo);
    }
    if (b->order == 2 && options.unspecified.contains(b->id)) out += ",\"either\":true";
    out += '}';
  }
  out += "]}";
  return w;
}

namespace {

// Hydrogens a bracket atom states where its bonds leave no room for them
// (C=[C@H](O)C, an uncharged =[NH2]): the drawing counts an atom's
// hydrogens from its valence, so these are drawn as atoms, each in the
// widest gap between the atom's bonds, and the valence error shows as the
// text has it.
void drawStatedHydrogens(RecordRead& read, const std::vector<int>& stated) {
  // Needs `stated` in the same order as the fragment's atoms. Hydrogens are appended behind the
  // original `count` atoms, so earlier indexes hold and the loop does not visit the new ones.
  model::Fragment& f = read.fragment;
  std::size_t count = f.atoms.size();
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < count; ++i) index.emplace(f.atoms[i].id, i);
  std::vector<int> bondSum(count, 0);
  for (const model::Bond& b : f.bonds) {
    bondSum[index[b.a]] += b.order;
    bondSum[index[b.b]] += b.order;
  }
  for (std::size_t i = 0; i < count && i < stated.size(); ++i) {
    // A copy, not a reference: adding a hydrogen below can reallocate the atom vector.
    const model::Atom atom = f.atoms[i];
    if (stated[i] == 0 || atom.label || !chemistry::isElement(atom.el)) continue;
    // The carbon in C=[C@H](O)C has bonds summing to 4, so there is room for 0 of its 1 stated
    // hydrogen and it is drawn. When only some fit, all are still drawn: =[NH2] has room for one
    // of two, and drawing just the other would use up that room.
    if (chemistry::implicitHydrogens(atom.el, atom.charge, atom.radical.value_or(0), bondSum[i])
            .hydrogens >= stated[i])
      continue;
    for (int k = 0; k < stated[i]; ++k) {
      // Rebuilt for each hydrogen, so the second one sees the first and takes another gap.
      std::vector<double> angles;
      for (const model::Bond& b : f.bonds) {
        if (b.a != atom.id && b.b != atom.id) continue;
        const model::Atom& other = f.atoms[index[b.a == atom.id ? b.b : b.a]];
        angles.push_back(std::atan2(other.y - atom.y, other.x - atom.x));
      }
      double direction = model::largestGap(angles).angle;
      model::Atom& h = f.atoms.emplace_back();
      h.id = numbered("m", f.atoms.size());
      h.el = "H";
      h.x = atom.x + read.meanBondLength * std::cos(direction);
      h.y = atom.y + read.meanBondLength * std::sin(direction);
      // The next pass looks this hydrogen up as a neighbour; without the entry, `index[...]` would
      // insert 0 and point at the first atom.
      index.emplace(h.id, f.atoms.size() - 1);
      // Keeps `maps` parallel to the fragment's atoms.
      read.maps.push_back(0);
      model::Bond& bond = f.bonds.emplace_back();
      bond.id = numbered("mb", f.bonds.size());
      bond.a = atom.id;
      bond.b = h.id;
      bond.order = 1;
    }
  }
}

}  // namespace

// Fails only when the text is not a JSON object, "atoms" is missing or no array, "bonds" is
// present but no array, or an atom entry is no object. An empty atom list is a valid, empty
// fragment.
RecordReadResult readStructureRecord(std::string_view text) {
  RecordReadResult result;
  std::optional<base::Json> root = base::parseJson(text);
  const base::Json* atoms = root && root->isObject() ? root->find("atoms") : nullptr;
  const base::Json* bonds = root && root->isObject() ? root->find("bonds") : nullptr;
  if (!atoms || !atoms->isArray() || (bonds && !bonds->isArray())) {
    result.error = std::string(kUnreadableRecordMessage);
    return result;
  }
  RecordRead read;
  std::vector<int> stated;  // hydrogens each atom's text states
  read.fragment.atoms.reserve(atoms->asArray().size());
  for (const base::Json& entry : atoms->asArray()) {
    // Skipping a bad atom would shift the positions that bonds refer to, so the whole record is
    // refused.
    if (!entry.isObject()) {
      result.error = std::string(kUnreadableRecordMessage);
      return result;
    }
    model::Atom& atom = read.fragment.atoms.emplace_back();
    atom.id = numbered("m", read.fragment.atoms.size());
    // Adding 0.0 turns a negative zero into a plain zero.
    atom.x = clampNumber(entry.find("x"), -kMaxCoordinate, kMaxCoordinate, 0) + 0.0;
    atom.y = clampNumber(entry.find("y"), -kMaxCoordinate, kMaxCoordinate, 0) + 0.0;
    const base::Json* el = entry.find("el");
    std::string symbol = el && el->isString() ? el->asString() : std::string();
    std::optional<int> fileIsotope;
    if (chemistry::isElement(symbol)) {
      atom.el = symbol;
    } else {
      // A placeholder, as the Molfile reader makes it: carbon labelled "X"
      // (SMILES "*"), or what the file's own symbol stands for ("R" for R#).
      MolfileSymbol reading = readMolfileSymbol(placeholderSymbol(entry.find("symbol")));
      atom.el = std::move(reading.el);
      atom.label = std::move(reading.label);
      fileIsotope = reading.isotope;
    }
    atom.charge = static_cast<int>(clampNumber(entry.find("charge"), -kMaxCharge, kMaxCharge, 0));
    int isotope = static_cast<int>(clampNumber(entry.find("isotope"), 0, kMaxIsotope, 0));
    if (isotope > 0 && !atom.label) atom.isotope = isotope;
    // Comes last so that an isotope implied by the symbol wins over the record's own number.
    if (fileIsotope) atom.isotope = fileIsotope;
    int radical = static_cast<int>(clampNumber(entry.find("radical"), 0, 2, 0));
    if (radical > 0) atom.radical = radical;
    read.maps.push_back(static_cast<int>(clampNumber(entry.find("map"), 0, 1e9, 0)));
    stated.push_back(static_cast<int>(clampNumber(entry.find("hydrogens"), 0, 8, 0)));
  }
  std::size_t count = read.fragment.atoms.size();
  std::set<std::pair<std::size_t, std::size_t>> pairs;
  double total = 0;
  std::size_t measured = 0;
  std::unordered_set<std::string> either;
  if (bonds) {
    for (const base::Json& entry : bonds->asArray()) {
      if (!entry.isObject()) continue;
      double a = clampNumber(entry.find("a"), -1, 1e12, -1);
      double b = clampNumber(entry.find("b"), -1, 1e12, -1);
      // Tested while still doubles, because casting a negative or oversized value to an index is
      // undefined. Missing ends arrive as -1 and fail here, as do fractions such as 1.5 and a bond
      // from an atom to itself.
      if (a < 0 || b < 0 || a >= count || b >= count || a == b || a != std::floor(a) ||
          b != std::floor(b))
        continue;
      auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
      // Ordering the pair makes 3-1 a repeat of 1-3. The first entry stays; the later one's order
      // and stereo are ignored.
      if (!pairs.insert({std::min(ia, ib), std::max(ia, ib)}).second) continue;
      model::Bond& bond = read.fragment.bonds.emplace_back();
      bond.id = numbered("mb", read.fragment.bonds.size());
      bond.a = read.fragment.atoms[ia].id;
      bond.b = read.fragment.atoms[ib].id;
      bond.order = static_cast<int>(clampNumber(entry.find("order"), 1, 3, 1));
      const base::Json* stereo = entry.find("stereo");
      if (bond.order == 1 && stereo && stereo->isString()) {
        if (stereo->asString() == "wedge") bond.stereo = model::BondStereo::Wedge;
        if (stereo->asString() == "hash") bond.stereo = model::BondStereo::Hash;
        if (stereo->asString() == "wavy") bond.stereo = model::BondStereo::Wavy;
      }
      const base::Json* open = entry.find("either");
      if (bond.order == 2 && open && open->isBool() && open->asBool()) either.insert(bond.id);
      const model::Atom& pa = read.fragment.atoms[ia];
      const model::Atom& pb = read.fragment.atoms[ib];
      total += std::hypot(pa.x - pb.x, pa.y - pb.y);
      ++measured;
    }
  }
  read.unopened = markOpenGeometry(read.fragment, either);
  // Without bonds, or with all bonded atoms on the same spot, the default length stays, so drawn
  // hydrogens do not get a length of zero from this mean.
  if (measured > 0 && total / static_cast<double>(measured) > 0)
    read.meanBondLength = total / static_cast<double>(measured);
  drawStatedHydrogens(read, stated);
  read.undrawnBonds = static_cast<int>(clampNumber(root->find("undrawnBonds"), 0, 1e9, 0));
  read.undrawnCentres = static_cast<int>(clampNumber(root->find("undrawnCentres"), 0, 1e9, 0));
  const base::Json* flattened = root->find("flattened");
  read.flattened = flattened && flattened->isBool() && flattened->asBool();
  const base::Json* notice = root->find("notice");
  if (notice && notice->isString()) read.notice = notice->asString();
  result.value = std::move(read);
  return result;
}

}  // namespace quorix::interchange
