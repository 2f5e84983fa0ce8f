/*
 * Translates the model's value sets to and from page text, and turns edits into new document
 * values. A draft copies the base document's state into builders, its put, remove and set calls
 * work on those and raise a shared change flag, and `finish` builds the maps and answers either a
 * new document or the base pointer itself. Bond writes also leave a trail by bond and by end atom,
 * for readers that combine base data with the draft. Callers can therefore compare pointers to
 * learn whether an edit or a selection prune had an effect.
 */
#include "model/document.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "base/text.h"

namespace quorix::model {
namespace {

// The match is exact and case-sensitive, and the index found becomes the enumerator: "wavy" sits
// at index 3 of `kStereoNames` and gives `BondStereo::Wavy`, while "Wavy" gives nothing.
template <class E, std::size_t N>
std::optional<E> parseFrom(const std::array<std::string_view, N>& names, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) return static_cast<E>(i);
  return std::nullopt;
}

// These tables are indexed by enumerator value, so each must list its names in the order of its
// enum. A swapped pair would still compile, but would be written and read under the wrong name.
constexpr std::array<std::string_view, 5> kStereoNames{"none", "wedge", "hash", "wavy", "bold"};
constexpr std::array<std::string_view, 3> kPlaceNames{"left", "right", "center"};
constexpr std::array<std::string_view, 7> kArrowNames{
    "forward", "equilibrium", "resonance", "retro", "dashed", "curved", "fishhook"};
constexpr std::array<std::string_view, 3> kBracketNames{"square", "round", "curly"};
constexpr std::array<std::string_view, 6> kOrbitalNames{"s", "p", "hybrid", "lobe", "d", "dz2"};
constexpr std::array<std::string_view, 3> kFillNames{"hollow", "shaded", "solid"};
constexpr std::array<std::string_view, 2> kAttachNames{"atom", "bond"};
// `DocObject::type()` casts the variant's index to `ObjectType`, so this order is tied to the
// variant's alternatives as well as to the enum.
constexpr std::array<std::string_view, 5> kTypeNames{"arrow", "bracket", "repeat", "orbital",
                                                     "text"};

// Relaxed order is enough because only the uniqueness of the number matters; no other data is
// published through it.
std::uint64_t nextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// The index is not checked, so the value must be a declared enumerator. The view points at a
// string literal and stays valid for the whole run.
std::string_view toText(BondStereo v) { return kStereoNames[static_cast<std::size_t>(v)]; }
std::string_view toText(BondPlace v) { return kPlaceNames[static_cast<std::size_t>(v)]; }
std::string_view toText(ArrowKind v) { return kArrowNames[static_cast<std::size_t>(v)]; }
std::string_view toText(BracketStyle v) { return kBracketNames[static_cast<std::size_t>(v)]; }
std::string_view toText(OrbitalKind v) { return kOrbitalNames[static_cast<std::size_t>(v)]; }
std::string_view toText(OrbitalFill v) { return kFillNames[static_cast<std::size_t>(v)]; }
std::string_view toText(AttachKind v) { return kAttachNames[static_cast<std::size_t>(v)]; }
std::string_view toText(ObjectType v) { return kTypeNames[static_cast<std::size_t>(v)]; }

std::optional<BondStereo> parseBondStereo(std::string_view t) { return parseFrom<BondStereo>(kStereoNames, t); }
std::optional<BondPlace> parseBondPlace(std::string_view t) { return parseFrom<BondPlace>(kPlaceNames, t); }
std::optional<ArrowKind> parseArrowKind(std::string_view t) { return parseFrom<ArrowKind>(kArrowNames, t); }
std::optional<BracketStyle> parseBracketStyle(std::string_view t) { return parseFrom<BracketStyle>(kBracketNames, t); }
std::optional<OrbitalKind> parseOrbitalKind(std::string_view t) { return parseFrom<OrbitalKind>(kOrbitalNames, t); }
std::optional<OrbitalFill> parseOrbitalFill(std::string_view t) { return parseFrom<OrbitalFill>(kFillNames, t); }
std::optional<AttachKind> parseAttachKind(std::string_view t) { return parseFrom<AttachKind>(kAttachNames, t); }
std::optional<ObjectType> parseObjectType(std::string_view t) { return parseFrom<ObjectType>(kTypeNames, t); }

bool isCurvedArrowKind(ArrowKind kind) {
  return kind == ArrowKind::Curved || kind == ArrowKind::Fishhook;
}

const Style& defaultStyle() {
  static const Style style;
  return style;
}

const std::vector<StylePreset>& stylePresets() {
  static const std::vector<StylePreset> presets = [] {
    std::vector<StylePreset> p;
    const Style& d = defaultStyle();
    // Sets each field, so this preset also decides `terminalCarbons`, which the other three leave
    // unset.
    p.push_back({"default", "Quorix",
                 {d.bondLength, d.lineWidth, d.fontSize, d.bondSpacing, d.colorAtoms,
                  d.terminalCarbons}});
    p.push_back({"acs", "ACS 1996", {40.0, 1.67, 27.0, 0.18, false, std::nullopt}});
    p.push_back({"bold", "Bold", {40.0, 2.6, 18.0, 0.17, false, std::nullopt}});
    p.push_back({"fine", "Fine line", {40.0, 1.1, 15.0, 0.13, true, std::nullopt}});
    return p;
  }();
  return presets;
}

Document::Document() : serial_(nextSerial()) {}

// `caches_` is left out of the list on purpose, so the copy starts without cached results. A field
// added to `Document` has to be added here too, or copies would silently get its default.
Document::Document(const Document& other)
    : version(other.version),
      atoms(other.atoms),
      bonds(other.bonds),
      objects(other.objects),
      style(other.style),
      seq(other.seq),
      serial_(nextSerial()) {}

// The limit counts UTF-16 units, not bytes, and is inclusive: with a limit of 40, a text of 40
// units comes back whole and one of 41 is cut and flagged.
LimitedText limitText(std::string_view text, std::size_t units) {
  if (base::utf16Length(text) <= units) return {std::string(text), false};
  return {base::cutUtf16(text, units), true};
}

DocumentPtr newDocument() { return std::make_shared<const Document>(); }

bool isDocumentEmpty(const Document& doc) { return doc.atoms.empty() && doc.objects.empty(); }

bool isPlainCarbon(const Atom& atom) {
  return atom.el == "C" && !atom.label && atom.charge == 0 && !atom.isotope && !atom.radical;
}

// Fields are compared by hand to leave out `x` and `y`; a new field of `Atom` must be added here,
// unlike in the defaulted `operator==`.
bool sameButPosition(const Atom& a, const Atom& b) {
  return a.id == b.id && a.el == b.el && a.charge == b.charge && a.isotope == b.isotope &&
         a.radical == b.radical && a.label == b.label;
}

// --- DocumentDraft ---------------------------------------------------------

DocumentDraft::DocumentDraft(DocumentPtr base)
    : base_(std::move(base)),
      atoms_(base_->atoms),
      bonds_(base_->bonds),
      objects_(base_->objects),
      style_(base_->style),
      seq_(base_->seq) {}

void DocumentDraft::putAtom(Atom atom) {
  const Atom* old = atoms_.find(atom.id);
  if (old && *old == atom) return;
  // `|=` keeps an earlier change on record even when this call reports none.
  changed_ |= atoms_.set(std::make_shared<const Atom>(std::move(atom)));
}

void DocumentDraft::touchBond(const std::string& id) { touchedBondSet_.insert(id); }

void DocumentDraft::noteBondAt(const std::string& atomId, const std::string& bondId) {
  std::vector<std::string>& ids = touchedAtAtom_[atomId];
  // An atom has few bonds: a linear check keeps each identifier once.
  if (std::find(ids.begin(), ids.end(), bondId) == ids.end()) ids.push_back(bondId);
}

// Looks up without inserting, and answers a shared empty list for an atom with no entry. The
// reference is to the live list, so a later `putBond` can grow it during a loop.
const std::vector<std::string>& DocumentDraft::touchedBondsAt(std::string_view atomId) const {
  static const std::vector<std::string> none;
  auto it = touchedAtAtom_.find(std::string(atomId));
  return it == touchedAtAtom_.end() ? none : it->second;
}

void DocumentDraft::putBond(Bond bond) {
  const Bond* old = bonds_.find(bond.id);
  if (old && *old == bond) return;
  // The notes read `bond`, so they must come before it is moved into the map. Only the new ends
  // are noted: a bond first stored as a1-a2 and then as a1-a3 stays listed under a2 as well.
  touchBond(bond.id);
  noteBondAt(bond.a, bond.id);
  noteBondAt(bond.b, bond.id);
  changed_ |= bonds_.set(std::make_shared<const Bond>(std::move(bond)));
}

void DocumentDraft::putObject(DocObject object) {
  const DocObject* old = objects_.find(object.id);
  if (old && *old == object) return;
  changed_ |= objects_.set(std::make_shared<const DocObject>(std::move(object)));
}

// Removes the atom record alone; bonds ending at it and objects attached to it stay until the
// caller removes them.
bool DocumentDraft::removeAtom(std::string_view id) {
  bool removed = atoms_.erase(id);
  changed_ |= removed;
  return removed;
}

bool DocumentDraft::removeBond(std::string_view id) {
  bool removed = bonds_.erase(id);
  if (removed) touchBond(std::string(id));
  changed_ |= removed;
  return removed;
}

bool DocumentDraft::removeObject(std::string_view id) {
  bool removed = objects_.erase(id);
  changed_ |= removed;
  return removed;
}

void DocumentDraft::setStyle(const Style& style) {
  if (style == style_) return;
  style_ = style;
  changed_ = true;
}

void DocumentDraft::setSeq(std::int64_t seq) {
  seq = std::clamp<std::int64_t>(seq, 1, kMaxSeq);
  // Compared after clamping, so a request for 0 while the counter is 1 is no change.
  if (seq == seq_) return;
  seq_ = seq;
  changed_ = true;
}

// All prefixes share one counter: with `seq_` at 5 and a5 and a6 taken, 'a' gives "a7" and leaves
// the counter at 8. Advancing it counts as a change even if no record is stored under the new
// identifier.
std::string DocumentDraft::nextId(char prefix) {
  auto taken = [&](const std::string& id) {
    switch (prefix) {
      case 'a':
        return atoms_.contains(id);
      case 'b':
        return bonds_.contains(id);
      default:
        return objects_.contains(id);
    }
  };
  auto make = [&](std::int64_t n) { return std::string(1, prefix) + std::to_string(n); };
  // Every number passed over names a record of the map, so the walk is at
  // most as long as the map. A counter beyond the bound (a document built by
  // hand) starts at the bound.
  for (std::int64_t n = std::clamp<std::int64_t>(seq_, 1, kMaxSeq); n < kMaxSeq; ++n) {
    std::string id = make(n);
    if (!taken(id)) {
      setSeq(n + 1);
      return id;
    }
  }
  // The counter is spent: it stays at its bound, which is handed out once,
  // and after that the smallest free number is used.
  setSeq(kMaxSeq);
  std::string last = make(kMaxSeq);
  if (!taken(last)) return last;
  // Needs no upper bound, since a map holds finitely many records. The counter no longer moves
  // here, so the caller must store a record under the identifier before asking for another.
  for (std::int64_t n = 1;; ++n) {
    std::string id = make(n);
    if (!taken(id)) return id;
  }
}

DocumentPtr DocumentDraft::finish() {
  if (!changed_) return base_;
  AtomMap atoms = atoms_.build();
  BondMap bonds = bonds_.build();
  ObjectMap objects = objects_.build();
  // The flag only says that something was written. This comparison catches edits that cancel out,
  // such as a style set and then set back, and keeps the base's serial and caches in use.
  if (atoms.sameAs(base_->atoms) && bonds.sameAs(base_->bonds) &&
      objects.sameAs(base_->objects) && style_ == base_->style && seq_ == base_->seq)
    return base_;
  auto doc = std::make_shared<Document>();
  doc->version = base_->version;
  doc->atoms = std::move(atoms);
  doc->bonds = std::move(bonds);
  doc->objects = std::move(objects);
  doc->style = style_;
  doc->seq = seq_;
  return doc;
}

// --- Selections ------------------------------------------------------------

const SelectionPtr& emptySelection() {
  static const SelectionPtr empty = std::make_shared<const Selection>();
  return empty;
}

std::size_t selectionSize(const Selection& s) {
  return s.atoms.size() + s.bonds.size() + s.objects.size();
}

bool isSelectionEmpty(const Selection& s) { return selectionSize(s) == 0; }

// `selection` must not be null. The first pass only checks, so the usual case allocates nothing.
// When every identifier is gone the result is a fresh empty selection, not the `emptySelection()`
// pointer, so test it with `isSelectionEmpty`.
SelectionPtr pruneSelection(const Document& doc, const SelectionPtr& selection) {
  auto allPresent = [](const auto& ids, const auto& map) {
    for (const auto& id : ids)
      if (!map.contains(id)) return false;
    return true;
  };
  const Selection& s = *selection;
  if (allPresent(s.atoms, doc.atoms) && allPresent(s.bonds, doc.bonds) &&
      allPresent(s.objects, doc.objects))
    return selection;
  auto keep = [](const auto& ids, const auto& map) {
    std::vector<std::string> out;
    for (const auto& id : ids)
      if (map.contains(id)) out.push_back(id);
    return out;
  };
  auto pruned = std::make_shared<Selection>();
  pruned->atoms = keep(s.atoms, doc.atoms);
  pruned->bonds = keep(s.bonds, doc.bonds);
  pruned->objects = keep(s.objects, doc.objects);
  return pruned;
}

}  // namespace quorix::model
