#pragma once

// The drawing: one immutable value of atoms, bonds and annotation objects in
// three insertion-ordered maps, a drawing style and one identifier counter.
// Every change is a pure function from a document to a new document, made
// through `editDocument`; an edit that changes nothing answers the very same
// value, which the store and every per-document cache rely on.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "model/ordered_map.h"

namespace quorix::model {

// ---------------------------------------------------------------------------
// Value sets. Each has its page text ("wedge", "round", ...) through
// `toText` and `parse<Name>` (nothing for an unknown text).

enum class BondStereo { None, Wedge, Hash, Wavy, Bold };
enum class BondPlace { Left, Right, Center };
enum class ArrowKind { Forward, Equilibrium, Resonance, Retro, Dashed, Curved, Fishhook };
enum class BracketStyle { Square, Round, Curly };
enum class OrbitalKind { S, P, Hybrid, Lobe, D, Dz2 };
enum class OrbitalFill { Hollow, Shaded, Solid };
enum class AttachKind { Atom, Bond };

std::string_view toText(BondStereo v);
std::string_view toText(BondPlace v);
std::string_view toText(ArrowKind v);
std::string_view toText(BracketStyle v);
std::string_view toText(OrbitalKind v);
std::string_view toText(OrbitalFill v);
std::string_view toText(AttachKind v);

std::optional<BondStereo> parseBondStereo(std::string_view text);
std::optional<BondPlace> parseBondPlace(std::string_view text);
std::optional<ArrowKind> parseArrowKind(std::string_view text);
std::optional<BracketStyle> parseBracketStyle(std::string_view text);
std::optional<OrbitalKind> parseOrbitalKind(std::string_view text);
std::optional<OrbitalFill> parseOrbitalFill(std::string_view text);
std::optional<AttachKind> parseAttachKind(std::string_view text);

/// True for the curved kinds, "curved" and "fishhook".
bool isCurvedArrowKind(ArrowKind kind);

inline constexpr double kDefaultBend = 0.3;

// ---------------------------------------------------------------------------
// Records. Field order is the order in which a document file writes them.

struct Atom {
  std::string id;
  double x = 0;
  double y = 0;
  std::string el = "C";
  int charge = 0;                    // -9 to 9
  std::optional<int> isotope;        // mass number; never 0
  std::optional<int> radical;        // 1 or 2
  std::optional<std::string> label;  // never empty
  bool operator==(const Atom&) const = default;
};

struct Bond {
  std::string id;
  std::string a;
  std::string b;
  int order = 1;  // 1, 2 or 3
  BondStereo stereo = BondStereo::None;  // not None only when order is 1
  std::optional<BondPlace> place;        // only when order is 2
  bool operator==(const Bond&) const = default;
};

struct AttachTarget {
  AttachKind kind = AttachKind::Atom;
  std::string id;
  bool operator==(const AttachTarget&) const = default;
};

struct ArrowObject {
  ArrowKind kind = ArrowKind::Forward;
  double x1 = 0, y1 = 0;  // tail
  double x2 = 0, y2 = 0;  // head
  std::optional<double> bend;  // curved kinds only, -2.5 to 2.5
  std::optional<AttachTarget> from;
  std::optional<AttachTarget> to;
  bool operator==(const ArrowObject&) const = default;
};

struct BracketObject {
  BracketStyle style = BracketStyle::Square;
  double x = 0, y = 0, w = 0, h = 0;
  std::optional<std::string> sub;
  std::optional<std::string> sup;
  bool operator==(const BracketObject&) const = default;
};

struct RepeatEnd {
  double x = 0, y = 0;
  double angle = 0;
  std::optional<std::string> bond;
  std::optional<double> t;
  std::optional<bool> forward;
  std::optional<double> turn;
  bool operator==(const RepeatEnd&) const = default;
};

struct RepeatObject {
  BracketStyle style = BracketStyle::Round;
  std::array<RepeatEnd, 2> ends;
  double size = 0;
  std::optional<std::string> sub;
  std::optional<std::string> sup;
  std::optional<double> labelSize;
  bool operator==(const RepeatObject&) const = default;
};

struct OrbitalObject {
  OrbitalKind kind = OrbitalKind::P;
  double x = 0, y = 0;
  double angle = 0;
  double size = 0;
  OrbitalFill fill = OrbitalFill::Shaded;
  bool invert = false;  // stored only when true
  std::optional<std::string> at;
  bool operator==(const OrbitalObject&) const = default;
};

struct TextObject {
  double x = 0, y = 0;
  std::string text;
  double size = 0;
  bool bold = false;     // stored only when true
  bool italic = false;   // stored only when true
  bool formula = false;  // stored only when true
  bool operator==(const TextObject&) const = default;
};

enum class ObjectType { Arrow, Bracket, Repeat, Orbital, Text };
std::string_view toText(ObjectType v);
std::optional<ObjectType> parseObjectType(std::string_view text);

/// One annotation: an identifier and one of the five variants, in the order
/// of `ObjectType`.
struct DocObject {
  std::string id;
  std::variant<ArrowObject, BracketObject, RepeatObject, OrbitalObject, TextObject> data;

  ObjectType type() const { return static_cast<ObjectType>(data.index()); }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&data);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&data);
  }
  bool operator==(const DocObject&) const = default;
};

inline const std::string& recordId(const Atom& a) { return a.id; }
inline const std::string& recordId(const Bond& b) { return b.id; }
inline const std::string& recordId(const DocObject& o) { return o.id; }

// ---------------------------------------------------------------------------
// Style and presets.

struct Style {
  double bondLength = 40;
  double lineWidth = 1.7;
  double fontSize = 17;
  double bondSpacing = 0.15;
  bool colorAtoms = true;
  bool terminalCarbons = false;
  bool operator==(const Style&) const = default;
};

/// A style with only some fields set; a preset leaves the rest to the document.
struct PartialStyle {
  std::optional<double> bondLength;
  std::optional<double> lineWidth;
  std::optional<double> fontSize;
  std::optional<double> bondSpacing;
  std::optional<bool> colorAtoms;
  std::optional<bool> terminalCarbons;
  bool operator==(const PartialStyle&) const = default;
};

struct StylePreset {
  std::string key;   // "default", "acs", "bold", "fine"
  std::string name;  // "Quorix", "ACS 1996", "Bold", "Fine line"
  PartialStyle style;
};

const Style& defaultStyle();
/// The four presets in their fixed order.
const std::vector<StylePreset>& stylePresets();

// ---------------------------------------------------------------------------
// Per-value caches. What is computed from a document value (atom graph,
// repeat units, scenes) lives in a slot of that value and goes with it.

class CacheSlots {
 public:
  /// The value of type T kept here, computed by `make` on first request.
  template <class T, class Make>
  std::shared_ptr<const T> get(Make&& make) const {
    std::type_index key(typeid(T));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = slots_.find(key);
      if (it != slots_.end()) return std::static_pointer_cast<const T>(it->second);
    }
    std::shared_ptr<const T> value = make();
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, inserted] = slots_.emplace(key, value);
    return std::static_pointer_cast<const T>(it->second);
  }

  /// The value of type T kept here, or null when it was not computed yet.
  template <class T>
  std::shared_ptr<const T> find() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = slots_.find(std::type_index(typeid(T)));
    return it == slots_.end() ? nullptr : std::static_pointer_cast<const T>(it->second);
  }

  /// Drops every cached value; they are computed again when asked for. The
  /// history calls this for values it only keeps for undo, so that a long
  /// history of a large drawing does not hold a graph and scenes per version.
  void clear() const {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.clear();
  }

  /// Number of values held (for tests).
  std::size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.size();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::type_index, std::shared_ptr<const void>> slots_;
};

// ---------------------------------------------------------------------------
// The document.

using AtomMap = OrderedMap<Atom>;
using BondMap = OrderedMap<Bond>;
using ObjectMap = OrderedMap<DocObject>;

struct Document;
using DocumentPtr = std::shared_ptr<const Document>;

struct Document {
  int version = 1;
  AtomMap atoms;
  BondMap bonds;
  ObjectMap objects;
  Style style;
  std::int64_t seq = 1;

  /// The serial number given when this value was made; the page compares
  /// documents by serial.
  std::uint64_t serial() const { return serial_; }
  /// Lazily filled per-value caches.
  const CacheSlots& caches() const { return caches_; }

  Document();
  Document(const Document& other);  // a copy is a new value: new serial, empty caches
  Document& operator=(const Document&) = delete;

 private:
  std::uint64_t serial_;
  CacheSlots caches_;
};

/// Largest identifier number and counter value kept: beyond it the counter
/// could no longer count in the page's numbers.
inline constexpr std::int64_t kMaxSeq = 9007199254740991;  // 2^53 - 1

/// The longest texts a document keeps, in UTF-16 units: the document reader
/// cuts longer ones, and so do the editors, so that a saved drawing opens as
/// it was shown.
inline constexpr std::size_t kLabelUnits = 40;         // atom labels
inline constexpr std::size_t kBracketLabelUnits = 24;  // bracket and repeat labels
inline constexpr std::size_t kTextUnits = 5000;        // text boxes

/// A text cut to a limit, and whether anything was cut.
struct LimitedText {
  std::string text;
  bool cut = false;
};
/// The first `units` UTF-16 units of the text, never half a surrogate pair.
LimitedText limitText(std::string_view text, std::size_t units);

/// {version 1, three empty maps, a copy of the default style, seq 1}.
DocumentPtr newDocument();

/// True when the document has no atoms and no objects.
bool isDocumentEmpty(const Document& doc);

/// `el` "C", no label, charge 0, no isotope, no radical.
bool isPlainCarbon(const Atom& atom);

/// True when the two records are the same atom but for its position.
bool sameButPosition(const Atom& a, const Atom& b);

// ---------------------------------------------------------------------------
// Edits.

/// A mutable draft of a document. Reads see the draft's own changes; `base()`
/// is the document the edit started from. Storing a record equal to the one
/// already there, or a style equal to the current one, is no change.
class DocumentDraft {
 public:
  explicit DocumentDraft(DocumentPtr base);

  const Document& base() const { return *base_; }
  const DocumentPtr& basePtr() const { return base_; }

  // Reads (current state of the draft).
  const Atom* atom(std::string_view id) const { return atoms_.find(id); }
  const Bond* bond(std::string_view id) const { return bonds_.find(id); }
  const DocObject* object(std::string_view id) const { return objects_.find(id); }
  /// The maps as they stand; valid only until the next change of that map.
  const AtomMap& atoms() const { return atoms_.view(); }
  const BondMap& bonds() const { return bonds_.view(); }
  const ObjectMap& objects() const { return objects_.view(); }
  const Style& style() const { return style_; }
  std::int64_t seq() const { return seq_; }

  // Writes. A record keeps its position when its identifier is known and
  // goes to the end otherwise.
  void putAtom(Atom atom);
  void putBond(Bond bond);
  void putObject(DocObject object);
  bool removeAtom(std::string_view id);
  bool removeBond(std::string_view id);
  bool removeObject(std::string_view id);
  void setStyle(const Style& style);
  /// Sets the counter, kept within 1 to `kMaxSeq`.
  void setSeq(std::int64_t seq);

  /// True when this draft stored or removed the bond. Scans that answer from
  /// the base document's atom graph take such bonds from the draft instead.
  bool bondTouched(std::string_view id) const {
    return touchedBondSet_.count(std::string(id)) != 0;
  }
  /// The bonds this draft stored with the atom at one of their ends, each once
  /// (some may have been removed or moved on since: read the draft's record).
  const std::vector<std::string>& touchedBondsAt(std::string_view atomId) const;

  /// A fresh identifier: the prefix ('a', 'b' or 'o') and the counter, skipping
  /// identifiers taken in the map of that kind; advances the counter. Numbers
  /// never pass `kMaxSeq`: once the counter is spent, the smallest free number.
  std::string nextId(char prefix);

  /// The edited document, or the base itself when nothing changed.
  DocumentPtr finish();

 private:
  DocumentPtr base_;
  AtomMap::Builder atoms_;
  BondMap::Builder bonds_;
  ObjectMap::Builder objects_;
  Style style_;
  std::int64_t seq_;
  bool changed_ = false;
  std::unordered_set<std::string> touchedBondSet_;
  std::unordered_map<std::string, std::vector<std::string>> touchedAtAtom_;

  void touchBond(const std::string& id);
  void noteBondAt(const std::string& atomId, const std::string& bondId);
};

/// Runs `recipe` on a draft of `doc` and answers the result (the same value
/// when nothing changed).
template <class Recipe>
DocumentPtr editDocument(const DocumentPtr& doc, Recipe&& recipe) {
  DocumentDraft draft(doc);
  recipe(draft);
  return draft.finish();
}

// ---------------------------------------------------------------------------
// Selections and fragments.

struct Selection {
  std::vector<std::string> atoms;
  std::vector<std::string> bonds;
  std::vector<std::string> objects;
  bool operator==(const Selection&) const = default;
};
using SelectionPtr = std::shared_ptr<const Selection>;

/// The shared empty selection.
const SelectionPtr& emptySelection();
std::size_t selectionSize(const Selection& selection);
bool isSelectionEmpty(const Selection& selection);
/// Keeps, in order, only identifiers present in the document's maps; answers
/// the given selection itself when nothing was dropped.
SelectionPtr pruneSelection(const Document& doc, const SelectionPtr& selection);

/// Records detached from any document; identifiers only connect bonds,
/// attachments and repeat ends inside the fragment.
struct Fragment {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::vector<DocObject> objects;
  bool operator==(const Fragment&) const = default;
};
using FragmentPtr = std::shared_ptr<const Fragment>;

}  // namespace quorix::model
