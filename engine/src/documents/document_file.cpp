#include "documents/document_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/flat_index.h"
#include "base/number_text.h"
#include "base/text.h"
#include "chemistry/elements.h"

namespace quorix::documents {

using base::Json;
using model::Atom;
using model::Bond;
using model::DocObject;

// --- Writer ------------------------------------------------------------------

namespace {

// JSON.stringify(value, null, 1) written straight from the records: every
// member on its own line, one space per level, "{}" and "[]" when empty. The
// compact layout is JSON.stringify(value): no white space at all.
class IndentedWriter {
 public:
  explicit IndentedWriter(std::size_t reserve, bool compact = false) : compact_(compact) {
    out_.reserve(reserve);
  }

  void openObject() { open('{'); }
  void closeObject() { close('}'); }
  void openArray() { open('['); }
  void closeArray() { close(']'); }

  void key(std::string_view name) {
    item();
    base::appendJsonString(out_, name);
    out_ += compact_ ? ":" : ": ";
  }
  void element() { item(); }

  void number(double v) { out_ += std::isfinite(v) ? base::numberToText(v) : "null"; }
  void integer(std::int64_t v) { out_ += std::to_string(v); }
  void text(std::string_view v) { base::appendJsonString(out_, v); }
  void boolean(bool v) { out_ += v ? "true" : "false"; }

  void member(std::string_view name, double v) { key(name), number(v); }
  void member(std::string_view name, std::string_view v) { key(name), text(v); }
  void memberBool(std::string_view name, bool v) { key(name), boolean(v); }

  std::string finish() {
    if (!compact_) out_ += '\n';
    return std::move(out_);
  }

  /// The text written since the last call; the writer goes on where it stood.
  std::string take() {
    std::string piece = std::move(out_);
    out_.clear();
    return piece;
  }

 private:
  void open(char c) {
    out_ += c;
    hasItems_.push_back(false);
  }
  void close(char c) {
    bool any = hasItems_.back();
    hasItems_.pop_back();
    if (any) newline();
    out_ += c;
  }
  void item() {
    if (hasItems_.back()) out_ += ',';
    hasItems_.back() = true;
    newline();
  }
  void newline() {
    if (compact_) return;
    out_ += '\n';
    out_.append(hasItems_.size(), ' ');
  }

  bool compact_;
  std::string out_;
  std::vector<bool> hasItems_;
};

void writeAtom(IndentedWriter& w, const Atom& a) {
  w.openObject();
  w.member("id", a.id);
  w.member("x", a.x);
  w.member("y", a.y);
  w.member("el", a.el);
  w.member("charge", static_cast<double>(a.charge));
  if (a.isotope) w.member("isotope", static_cast<double>(*a.isotope));
  if (a.radical) w.member("radical", static_cast<double>(*a.radical));
  if (a.label) w.member("label", *a.label);
  w.closeObject();
}

void writeBond(IndentedWriter& w, const Bond& b) {
  w.openObject();
  w.member("id", b.id);
  w.member("a", b.a);
  w.member("b", b.b);
  w.member("order", static_cast<double>(b.order));
  w.member("stereo", model::toText(b.stereo));
  if (b.place) w.member("place", model::toText(*b.place));
  w.closeObject();
}

void writeTarget(IndentedWriter& w, std::string_view name, const model::AttachTarget& t) {
  w.key(name);
  w.openObject();
  w.member("kind", model::toText(t.kind));
  w.member("id", t.id);
  w.closeObject();
}

void writeSubSup(IndentedWriter& w, const std::optional<std::string>& sub,
                 const std::optional<std::string>& sup) {
  if (sub) w.member("sub", *sub);
  if (sup) w.member("sup", *sup);
}

void writeObject(IndentedWriter& w, const DocObject& o) {
  w.openObject();
  w.member("id", o.id);
  w.member("type", model::toText(o.type()));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, model::ArrowObject>) {
          w.member("kind", model::toText(v.kind));
          w.member("x1", v.x1);
          w.member("y1", v.y1);
          w.member("x2", v.x2);
          w.member("y2", v.y2);
          if (v.bend) w.member("bend", *v.bend);
          if (v.from) writeTarget(w, "from", *v.from);
          if (v.to) writeTarget(w, "to", *v.to);
        } else if constexpr (std::is_same_v<T, model::BracketObject>) {
          w.member("style", model::toText(v.style));
          w.member("x", v.x);
          w.member("y", v.y);
          w.member("w", v.w);
          w.member("h", v.h);
          writeSubSup(w, v.sub, v.sup);
        } else if constexpr (std::is_same_v<T, model::RepeatObject>) {
          w.member("style", model::toText(v.style));
          w.key("ends");
          w.openArray();
          for (const model::RepeatEnd& e : v.ends) {
            w.element();
            w.openObject();
            w.member("x", e.x);
            w.member("y", e.y);
            w.member("angle", e.angle);
            if (e.bond) w.member("bond", *e.bond);
            if (e.t) w.member("t", *e.t);
            if (e.forward) w.memberBool("forward", *e.forward);
            if (e.turn) w.member("turn", *e.turn);
            w.closeObject();
          }
          w.closeArray();
          w.member("size", v.size);
          writeSubSup(w, v.sub, v.sup);
          if (v.labelSize) w.member("labelSize", *v.labelSize);
        } else if constexpr (std::is_same_v<T, model::OrbitalObject>) {
          w.member("kind", model::toText(v.kind));
          w.member("x", v.x);
          w.member("y", v.y);
          w.member("angle", v.angle);
          w.member("size", v.size);
          w.member("fill", model::toText(v.fill));
          if (v.invert) w.memberBool("invert", true);
          if (v.at) w.member("at", *v.at);
        } else {
          w.member("x", v.x);
          w.member("y", v.y);
          w.member("text", v.text);
          w.member("size", v.size);
          if (v.bold) w.memberBool("bold", true);
          if (v.italic) w.memberBool("italic", true);
          if (v.formula) w.memberBool("formula", true);
        }
      },
      o.data);
  w.closeObject();
}

std::size_t expectedSize(const model::Document& doc) {
  return 256 + 160 * doc.atoms.size() + 120 * doc.bonds.size() + 200 * doc.objects.size();
}

}  // namespace

// The document record, written a number of records at a time: the head,
// the three maps record by record, then the style and the counter.
struct DocumentRecordWriter::State {
  enum class Stage { Head, Atoms, Bonds, Objects, Tail, Done };

  State(model::DocumentPtr document, IndentedWriter writer)
      : doc(std::move(document)),
        w(std::move(writer)),
        atom(doc->atoms.begin()),
        bond(doc->bonds.begin()),
        object(doc->objects.begin()) {}

  // Writes up to `budget` more records; stops early once done.
  void write(std::size_t budget) {
    while (stage != Stage::Done) {
      switch (stage) {
        case Stage::Head:
          w.openObject();
          w.key("version");
          w.integer(doc->version);
          w.key("atoms");
          w.openObject();
          stage = Stage::Atoms;
          break;
        case Stage::Atoms:
          if (!writeRecords(atom, doc->atoms.end(), budget, writeAtom)) return;
          w.closeObject();
          w.key("bonds");
          w.openObject();
          stage = Stage::Bonds;
          break;
        case Stage::Bonds:
          if (!writeRecords(bond, doc->bonds.end(), budget, writeBond)) return;
          w.closeObject();
          w.key("objects");
          w.openObject();
          stage = Stage::Objects;
          break;
        case Stage::Objects:
          if (!writeRecords(object, doc->objects.end(), budget, writeObject)) return;
          w.closeObject();
          stage = Stage::Tail;
          break;
        case Stage::Tail:
          w.key("style");
          w.openObject();
          w.member("bondLength", doc->style.bondLength);
          w.member("lineWidth", doc->style.lineWidth);
          w.member("fontSize", doc->style.fontSize);
          w.member("bondSpacing", doc->style.bondSpacing);
          w.memberBool("colorAtoms", doc->style.colorAtoms);
          w.memberBool("terminalCarbons", doc->style.terminalCarbons);
          w.closeObject();
          w.key("seq");
          w.integer(doc->seq);
          w.closeObject();
          stage = Stage::Done;
          break;
        case Stage::Done:
          break;
      }
    }
  }

  // Writes records from `at` while the budget lasts; true once the map is done.
  template <class Iterator, class WriteRecord>
  bool writeRecords(Iterator& at, const Iterator& end, std::size_t& budget, WriteRecord&& write) {
    for (; at != end; ++at) {
      if (budget == 0) return false;
      --budget;
      w.key(model::recordId(**at));
      write(w, **at);
    }
    return true;
  }

  model::DocumentPtr doc;
  IndentedWriter w;
  Stage stage = Stage::Head;
  model::AtomMap::const_iterator atom;
  model::BondMap::const_iterator bond;
  model::ObjectMap::const_iterator object;
};

DocumentRecordWriter::DocumentRecordWriter(model::DocumentPtr doc)
    : state_(std::make_unique<State>(doc, IndentedWriter(256, true))) {}

DocumentRecordWriter::~DocumentRecordWriter() = default;
DocumentRecordWriter::DocumentRecordWriter(DocumentRecordWriter&&) noexcept = default;
DocumentRecordWriter& DocumentRecordWriter::operator=(DocumentRecordWriter&&) noexcept = default;

std::string DocumentRecordWriter::next(std::size_t records) {
  state_->write(records);
  return state_->w.take();
}

bool DocumentRecordWriter::done() const {
  return state_->stage == State::Stage::Done;
}

std::string serializeDocument(const model::Document& doc) {
  // The writer holds the document only for as long as this call runs.
  model::DocumentPtr borrowed(model::DocumentPtr(), &doc);
  DocumentRecordWriter::State state(borrowed, IndentedWriter(expectedSize(doc)));
  IndentedWriter& w = state.w;
  w.openObject();
  w.member("format", kDocumentFormat);
  w.member("version", 1.0);
  w.key("document");
  state.write(static_cast<std::size_t>(-1));
  w.closeObject();
  return w.finish();
}

std::string documentRecordJson(const model::Document& doc) {
  model::DocumentPtr borrowed(model::DocumentPtr(), &doc);
  DocumentRecordWriter::State state(borrowed, IndentedWriter(expectedSize(doc), true));
  state.write(static_cast<std::size_t>(-1));
  return state.w.finish();
}

// --- Primitive readers -----------------------------------------------------------

namespace {

// A parsed value as every reader below sees it, whether the text was parsed
// into `Json` values (the library and the session hold their documents so)
// or onto a tape (a document file): the same questions, answered alike. An
// absent member and a member of another kind read the same way: `find` on
// anything but an object finds nothing, which is `asRecord`'s empty record.
class DomValue {
 public:
  DomValue(const Json* v = nullptr) : v_(v) {}
  bool isBool() const { return v_ && v_->isBool(); }
  bool isNumber() const { return v_ && v_->isNumber(); }
  bool isString() const { return v_ && v_->isString(); }
  bool isArray() const { return v_ && v_->isArray(); }
  bool isObject() const { return v_ && v_->isObject(); }
  bool isNull() const { return v_ && v_->isNull(); }
  bool asBool() const { return v_->asBool(); }
  double asNumber() const { return v_->asNumber(); }
  std::string_view asString() const { return v_->asString(); }
  std::size_t size() const { return v_->asArray().size(); }
  DomValue element(std::size_t i) const { return &v_->asArray()[i]; }
  DomValue find(std::string_view key) const { return v_ ? v_->find(key) : nullptr; }
  Json::Kind kind() const { return v_ ? v_->kind() : Json::Kind::Null; }
  explicit operator bool() const { return v_ != nullptr; }
  /// Calls `visit(key, value)` for each member in text order; none unless an object.
  template <class Visit>
  void forEachMember(Visit&& visit) const {
    if (!v_ || !v_->isObject()) return;
    for (const auto& [key, member] : v_->asObject()) visit(std::string_view(key), DomValue(&member));
  }
  // The members in Object.entries order; empty unless an object.
  std::vector<base::JsonEntry> entries() const {
    return v_ ? base::jsObjectEntries(*v_) : std::vector<base::JsonEntry>{};
  }

 private:
  const Json* v_;
};

class TapeValue : public base::JsonRef {
 public:
  TapeValue(base::JsonRef v = {}) : base::JsonRef(v) {}
  TapeValue find(std::string_view key) const { return base::JsonRef::find(key); }
  TapeValue element(std::size_t i) const { return base::JsonRef::element(i); }
  template <class Visit>
  void forEachMember(Visit&& visit) const {
    base::JsonRef::forEachMember([&](std::string_view key, base::JsonRef v) { visit(key, TapeValue(v)); });
  }
  std::vector<base::JsonRefEntry> entries() const { return base::jsObjectEntries(*this); }
};

template <class V>
double readNumberOf(const V& v, double fallback, double min, double max) {
  if (!v.isNumber() || !std::isfinite(v.asNumber())) return fallback;
  return std::clamp(v.asNumber(), min, max);
}

// The members of a record named `names`, in that order, found in one pass over
// the record: what `find` answers for each name (the last member of a name
// wins; absent when none, or when the value is not a record).
template <class V, std::size_t N>
std::array<V, N> membersNamed(const V& record, const std::array<std::string_view, N>& names) {
  std::array<V, N> found{};
  record.forEachMember([&](std::string_view key, const V& value) {
    for (std::size_t i = 0; i < N; ++i)
      if (key == names[i]) found[i] = value;
  });
  return found;
}

template <class V>
model::Style readStyleOf(const V& s) {
  const model::Style& d = model::defaultStyle();
  auto flag = [&](std::string_view name, bool fallback) {
    V f = s.find(name);
    return f.isBool() ? f.asBool() : fallback;
  };
  model::Style style;
  style.bondLength = readNumberOf(s.find("bondLength"), d.bondLength, 10, 200);
  style.lineWidth = readNumberOf(s.find("lineWidth"), d.lineWidth, 0.3, 12);
  style.fontSize = readNumberOf(s.find("fontSize"), d.fontSize, 5, 120);
  style.bondSpacing = readNumberOf(s.find("bondSpacing"), d.bondSpacing, 0.05, 0.4);
  style.colorAtoms = flag("colorAtoms", d.colorAtoms);
  style.terminalCarbons = flag("terminalCarbons", d.terminalCarbons);
  return style;
}

}  // namespace

double readNumber(const Json* v, double fallback, double min, double max) {
  return readNumberOf(DomValue(v), fallback, min, max);
}

const Json& asRecord(const Json* v) {
  static const Json empty = Json::object();
  return v && v->isObject() ? *v : empty;
}

model::Style readStyle(const Json* v) {
  return readStyleOf(DomValue(&asRecord(v)));
}

// --- normalizeDocument -----------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
using model::kBracketLabelUnits;
using model::kLabelUnits;
using model::kTextUnits;

template <class V>
std::optional<std::string_view> asText(const V& v) {
  if (!v.isString()) return std::nullopt;
  return v.asString();
}
template <class V>
bool isExactlyTrue(const V& v) {
  return v.isBool() && v.asBool();
}
template <class V>
bool isExactlyFalse(const V& v) {
  return v.isBool() && !v.asBool();
}
template <class V>
bool isExactlyNumber(const V& v, double n) {
  return v.isNumber() && v.asNumber() == n;
}

template <class V>
int readRounded(const V& v, double fallback, double min, double max) {
  return static_cast<int>(base::roundHalfUp(readNumberOf(v, fallback, min, max)));
}

// A trimmed, non-empty text cut to `units` UTF-16 units (never inside a pair).
template <class V>
std::optional<std::string> readShortText(const V& v, std::size_t units) {
  std::optional<std::string_view> s = asText(v);
  if (!s) return std::nullopt;
  std::string trimmed = base::trimJs(*s);
  if (trimmed.empty()) return std::nullopt;
  // Trimmed again after the cut, so that a text read once reads the same the
  // next time (a cut can end on a space).
  return base::trimEndJs(base::cutUtf16(trimmed, units));
}

// The number an identifier carries: leading non-digits skipped, then the run
// of digits. `tooLarge` when it passes the bound the counter can reach.
struct IdNumber {
  bool present = false;
  bool tooLarge = false;
  std::int64_t value = 0;
};

IdNumber idNumber(std::string_view key) {
  IdNumber n;
  std::size_t i = 0;
  while (i < key.size() && !(key[i] >= '0' && key[i] <= '9')) ++i;
  for (; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
    n.present = true;
    if (n.tooLarge) continue;
    n.value = n.value * 10 + (key[i] - '0');
    if (n.value > kMaxIdNumber) n.tooLarge = true;
  }
  return n;
}

// The records kept so far, by kind, for references and identifier numbers.
// The keys are views of the parsed text's keys; an atom's number in
// `atomKeys` is its place among the kept atoms.
struct Reading {
  explicit Reading(std::size_t atomCount, std::size_t bondCount)
      : atomKeys(atomCount), bondKeys(bondCount) {}

  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::vector<DocObject> objects;
  base::FlatIndex<std::string_view> atomKeys;
  base::FlatIndex<std::string_view> bondKeys;
  std::int64_t maxNumber = 0;
  bool renumber = false;  // some kept key carries a number beyond the bound

  void countKey(std::string_view key) {
    IdNumber n = idNumber(key);
    if (n.tooLarge) {
      renumber = true;
    } else if (n.present) {
      maxNumber = std::max(maxNumber, n.value);
    }
  }
};

template <class V>
std::optional<model::AttachTarget> readRef(const V& ref, const Reading& r) {
  std::optional<std::string_view> id = asText(ref.find("id"));
  std::optional<std::string_view> kind = asText(ref.find("kind"));
  if (!id || !kind) return std::nullopt;
  if (*kind == "atom" && r.atomKeys.contains(*id))
    return model::AttachTarget{model::AttachKind::Atom, std::string(*id)};
  if (*kind == "bond" && r.bondKeys.contains(*id))
    return model::AttachTarget{model::AttachKind::Bond, std::string(*id)};
  return std::nullopt;
}

template <class V>
std::optional<model::RepeatEnd> readRepeatEnd(const V& e, const Reading& r) {
  model::RepeatEnd end;
  end.x = readNumberOf(e.find("x"), NAN, -INFINITY, INFINITY);
  end.y = readNumberOf(e.find("y"), NAN, -INFINITY, INFINITY);
  if (!std::isfinite(end.x) || !std::isfinite(end.y)) return std::nullopt;
  end.angle = readNumberOf(e.find("angle"), 0, -2 * kPi, 2 * kPi);
  std::optional<std::string_view> bond = asText(e.find("bond"));
  if (bond && r.bondKeys.contains(*bond)) {
    end.bond = std::string(*bond);
    end.t = readNumberOf(e.find("t"), 0.5, 0, 1);
    end.forward = !isExactlyFalse(e.find("forward"));
    end.turn = readNumberOf(e.find("turn"), 0, -kPi, kPi);
  }
  return end;
}

template <class V>
double readCoordinate(const V& v) {
  return readNumberOf(v, NAN, -INFINITY, INFINITY);
}

// The element of an atom's `el` text. A drawing names a few elements many
// times over, so the last text read and its element are kept.
class ElementReader {
 public:
  const std::string& read(std::optional<std::string_view> text) {
    static const std::string carbon = "C";
    if (!text) return carbon;
    if (!known_ || *text != text_) {
      std::optional<std::string> symbol = chemistry::parseElementSymbol(*text);
      symbol_ = symbol ? *symbol : carbon;
      text_ = *text;
      known_ = true;
    }
    return symbol_;
  }

 private:
  bool known_ = false;
  std::string_view text_;
  std::string symbol_;
};

template <class V>
std::optional<Atom> readAtom(std::string_view key, const V& v, ElementReader& elements) {
  static constexpr std::array<std::string_view, 7> kNames = {"x",       "y",       "el",   "charge",
                                                             "isotope", "radical", "label"};
  auto [x, y, el, charge, isotope, radical, label] = membersNamed(v, kNames);
  Atom a;
  a.x = readCoordinate(x);
  a.y = readCoordinate(y);
  if (!std::isfinite(a.x) || !std::isfinite(a.y)) return std::nullopt;
  a.id = std::string(key);
  a.el = elements.read(asText(el));
  a.charge = readRounded(charge, 0, -9, 9);
  if (int iso = readRounded(isotope, 0, 0, 400); iso > 0) a.isotope = iso;
  if (int rad = readRounded(radical, 0, 0, 2); rad > 0) a.radical = rad;
  a.label = readShortText(label, kLabelUnits);
  return a;
}

// A value of a fixed set, or the fallback when the member is not one of its texts.
template <class E, class V, class Parse>
E readChoice(const V& record, std::string_view name, Parse parse, E fallback) {
  std::optional<std::string_view> text = asText(record.find(name));
  std::optional<E> parsed = text ? parse(*text) : std::nullopt;
  return parsed ? *parsed : fallback;
}

template <class V>
std::optional<DocObject> readObject(std::string_view key, const V& v, const Reading& r) {
  std::optional<std::string_view> type = asText(v.find("type"));
  if (!type) return std::nullopt;
  std::optional<model::ObjectType> kind = model::parseObjectType(*type);
  if (!kind) return std::nullopt;
  DocObject o;
  o.id = std::string(key);
  auto finite = [](std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double d) { return std::isfinite(d); });
  };
  auto bracketStyle = [&](model::BracketStyle fallback) {
    return readChoice(v, "style", model::parseBracketStyle, fallback);
  };
  auto coordinate = [&](std::string_view name) { return readCoordinate(v.find(name)); };
  switch (*kind) {
    case model::ObjectType::Arrow: {
      model::ArrowObject a;
      a.x1 = coordinate("x1");
      a.y1 = coordinate("y1");
      a.x2 = coordinate("x2");
      a.y2 = coordinate("y2");
      if (!finite({a.x1, a.y1, a.x2, a.y2})) return std::nullopt;
      a.kind = readChoice(v, "kind", model::parseArrowKind, model::ArrowKind::Forward);
      if (model::isCurvedArrowKind(a.kind)) {
        a.bend = readNumberOf(v.find("bend"), model::kDefaultBend, -2.5, 2.5);
        a.from = readRef(v.find("from"), r);
        a.to = readRef(v.find("to"), r);
      }
      o.data = std::move(a);
      break;
    }
    case model::ObjectType::Bracket: {
      model::BracketObject b;
      b.x = coordinate("x");
      b.y = coordinate("y");
      b.w = coordinate("w");
      b.h = coordinate("h");
      if (!finite({b.x, b.y, b.w, b.h}) || b.w <= 0 || b.h <= 0) return std::nullopt;
      b.style = bracketStyle(model::BracketStyle::Square);
      b.sub = readShortText(v.find("sub"), kBracketLabelUnits);
      b.sup = readShortText(v.find("sup"), kBracketLabelUnits);
      o.data = std::move(b);
      break;
    }
    case model::ObjectType::Repeat: {
      V ends = v.find("ends");
      if (!ends.isArray() || ends.size() < 2) return std::nullopt;
      std::optional<model::RepeatEnd> first = readRepeatEnd(ends.element(0), r);
      std::optional<model::RepeatEnd> second = readRepeatEnd(ends.element(1), r);
      if (!first || !second) return std::nullopt;
      model::RepeatObject rep;
      rep.style = bracketStyle(model::BracketStyle::Round);
      rep.ends = {std::move(*first), std::move(*second)};
      rep.size = readNumberOf(v.find("size"), 56, 2, 4000);
      rep.sub = readShortText(v.find("sub"), kBracketLabelUnits);
      rep.sup = readShortText(v.find("sup"), kBracketLabelUnits);
      if (V ls = v.find("labelSize"); ls.isNumber() && std::isfinite(ls.asNumber()))
        rep.labelSize = std::clamp(ls.asNumber(), 4.0, 400.0);
      o.data = std::move(rep);
      break;
    }
    case model::ObjectType::Orbital: {
      model::OrbitalObject orb;
      orb.x = coordinate("x");
      orb.y = coordinate("y");
      if (!finite({orb.x, orb.y})) return std::nullopt;
      orb.kind = readChoice(v, "kind", model::parseOrbitalKind, model::OrbitalKind::P);
      orb.angle = readNumberOf(v.find("angle"), -kPi / 2, -INFINITY, INFINITY);
      orb.size = readNumberOf(v.find("size"), 36, 1, 2000);
      orb.fill = readChoice(v, "fill", model::parseOrbitalFill, model::OrbitalFill::Shaded);
      orb.invert = isExactlyTrue(v.find("invert"));
      std::optional<std::string_view> at = asText(v.find("at"));
      if (at && r.atomKeys.contains(*at)) orb.at = std::string(*at);
      o.data = std::move(orb);
      break;
    }
    case model::ObjectType::Text: {
      std::optional<std::string_view> text = asText(v.find("text"));
      if (!text) return std::nullopt;
      model::TextObject t;
      t.x = coordinate("x");
      t.y = coordinate("y");
      if (!finite({t.x, t.y})) return std::nullopt;
      t.text = base::cutUtf16(*text, kTextUnits);
      t.size = readNumberOf(v.find("size"), 16, 4, 400);
      t.bold = isExactlyTrue(v.find("bold"));
      t.italic = isExactlyTrue(v.find("italic"));
      t.formula = isExactlyTrue(v.find("formula"));
      o.data = std::move(t);
      break;
    }
  }
  return o;
}

// Gives fresh identifiers to records whose key carries a number the counter
// could never reach, and points every reference at the new key. Answers the
// counter after the last identifier handed out.
std::int64_t renumber(Reading& r, std::int64_t seq) {
  using Renames = std::unordered_map<std::string, std::string>;
  auto renameAll = [&](auto& records, char prefix) {
    std::unordered_set<std::string> taken;
    for (const auto& rec : records) taken.insert(rec.id);
    Renames renames;
    for (auto& rec : records) {
      if (!idNumber(rec.id).tooLarge) continue;
      std::string fresh;
      while (seq <= kMaxIdNumber) {
        fresh = prefix + std::to_string(seq++);
        if (!taken.count(fresh)) break;
        fresh.clear();
      }
      // Past the bound: the first free small number, which always exists.
      for (std::int64_t n = 1; fresh.empty(); ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (!taken.count(candidate)) fresh = std::move(candidate);
      }
      taken.insert(fresh);
      renames.emplace(rec.id, fresh);
      rec.id = fresh;
    }
    return renames;
  };
  Renames atoms = renameAll(r.atoms, 'a');
  Renames bonds = renameAll(r.bonds, 'b');
  renameAll(r.objects, 'o');
  auto follow = [](const Renames& renames, std::string& id) {
    auto it = renames.find(id);
    if (it != renames.end()) id = it->second;
  };
  for (Bond& b : r.bonds) {
    follow(atoms, b.a);
    follow(atoms, b.b);
  }
  for (DocObject& o : r.objects) {
    if (auto* a = o.as<model::ArrowObject>()) {
      for (auto* t : {&a->from, &a->to})
        if (*t) follow((*t)->kind == model::AttachKind::Atom ? atoms : bonds, (*t)->id);
    } else if (auto* rep = o.as<model::RepeatObject>()) {
      for (model::RepeatEnd& e : rep->ends)
        if (e.bond) follow(bonds, *e.bond);
    } else if (auto* orb = o.as<model::OrbitalObject>()) {
      if (orb->at) follow(atoms, *orb->at);
    }
  }
  return seq;
}

template <class Record>
model::OrderedMap<Record> buildMap(std::vector<Record>& records) {
  typename model::OrderedMap<Record>::Builder builder;
  for (Record& rec : records) builder.set(std::make_shared<const Record>(std::move(rec)));
  return builder.build();
}

// A map of records that is there but holds something else than records:
// what it held cannot be read (an absent map, or null, holds nothing).
template <class V>
bool unreadableMap(const V& map) {
  return map && !map.isNull() && !map.isObject();
}

// The document a parsed value stands for; the whole of `normalizeDocument`.
// With `damage`, a document file is read: a map of atoms, bonds or objects
// that is not a map of records, or a bond to an atom the file does not hold,
// would lose what the file holds without a word, so the reading stops with
// the reason in `damage` (and answers nothing). What the repairs name (a
// record with an unreadable field, a bond to an atom that was dropped) is
// still repaired.
template <class V>
model::DocumentPtr normalizeValue(const V& src, std::string_view* damage = nullptr) {
  auto damaged = [&](std::string_view reason) {
    *damage = reason;
    return model::DocumentPtr();
  };
  if (damage) {
    if (unreadableMap(src.find("atoms"))) return damaged(kDamagedAtomsMessage);
    if (unreadableMap(src.find("bonds"))) return damaged(kDamagedBondsMessage);
    if (unreadableMap(src.find("objects"))) return damaged(kDamagedObjectsMessage);
  }
  auto atomEntries = src.find("atoms").entries();
  auto bondEntries = src.find("bonds").entries();
  Reading r(atomEntries.size(), bondEntries.size());

  r.atoms.reserve(atomEntries.size());
  ElementReader elements;
  // The atoms the file holds but the reading dropped: bonds to them go too.
  base::FlatIndex<std::string_view> droppedAtoms;
  for (const auto& e : atomEntries) {
    if (damage && !V(e.value).isObject()) return damaged(kDamagedAtomsMessage);
    std::optional<Atom> atom = readAtom(e.key, V(e.value), elements);
    if (!atom) {
      if (damage) droppedAtoms.insert(e.key, 0);
      continue;
    }
    r.atomKeys.insert(e.key, static_cast<std::uint32_t>(r.atoms.size()));
    r.countKey(e.key);
    r.atoms.push_back(std::move(*atom));
  }

  // The first bond between two atoms wins, whichever its direction: a pair
  // is the two atoms' places among the kept atoms, lower one first.
  base::FlatIndex<std::uint64_t> pairs(bondEntries.size());
  r.bonds.reserve(bondEntries.size());
  for (const auto& e : bondEntries) {
    static constexpr std::array<std::string_view, 5> kNames = {"a", "b", "order", "stereo",
                                                               "place"};
    if (damage && !V(e.value).isObject()) return damaged(kDamagedBondsMessage);
    auto [va, vb, order, vstereo, vplace] = membersNamed(V(e.value), kNames);
    std::optional<std::string_view> a = asText(va);
    std::optional<std::string_view> b = asText(vb);
    if (!a || !b || *a == *b) continue;
    const std::uint32_t* ia = r.atomKeys.find(*a);
    const std::uint32_t* ib = r.atomKeys.find(*b);
    if (damage) {
      for (auto [end, kept] : {std::pair{*a, ia}, std::pair{*b, ib}})
        if (!kept && !droppedAtoms.contains(end)) return damaged(kDamagedBondEndMessage);
    }
    if (!ia || !ib) continue;
    std::uint64_t pair = (std::uint64_t{std::min(*ia, *ib)} << 32) | std::max(*ia, *ib);
    if (!pairs.insert(pair, 0).second) continue;
    Bond bond;
    bond.id = std::string(e.key);
    bond.a = std::string(*a);
    bond.b = std::string(*b);
    bond.order = isExactlyNumber(order, 2) ? 2 : isExactlyNumber(order, 3) ? 3 : 1;
    std::optional<std::string_view> stereo = asText(vstereo);
    auto parsedStereo = stereo && bond.order == 1 ? model::parseBondStereo(*stereo) : std::nullopt;
    bond.stereo = parsedStereo ? *parsedStereo : model::BondStereo::None;
    std::optional<std::string_view> place = asText(vplace);
    if (place && bond.order == 2) bond.place = model::parseBondPlace(*place);
    r.bondKeys.insert(e.key, 0);
    r.countKey(e.key);
    r.bonds.push_back(std::move(bond));
  }

  for (const auto& e : src.find("objects").entries()) {
    if (damage && !V(e.value).isObject()) return damaged(kDamagedObjectsMessage);
    std::optional<DocObject> object = readObject(e.key, V(e.value), r);
    if (!object) continue;
    r.countKey(e.key);
    r.objects.push_back(std::move(*object));
  }

  double stored = base::roundHalfUp(
      readNumberOf(src.find("seq"), 1, 1, static_cast<double>(model::kMaxSeq)));
  std::int64_t seq = std::max(static_cast<std::int64_t>(stored), r.maxNumber + 1);
  if (r.renumber) seq = renumber(r, seq);

  auto doc = std::make_shared<model::Document>();
  doc->style = readStyleOf(src.find("style"));
  doc->atoms = buildMap(r.atoms);
  doc->bonds = buildMap(r.bonds);
  doc->objects = buildMap(r.objects);
  doc->seq = seq;
  return doc;
}

// What `JSON.parse(...).document` would be: null, false, 0 and "" are.
template <class V>
bool falseLike(const V& v) {
  if (!v) return true;
  switch (v.kind()) {
    case Json::Kind::Null:
      return true;
    case Json::Kind::Bool:
      return !v.asBool();
    case Json::Kind::Number:
      return v.asNumber() == 0 || std::isnan(v.asNumber());
    case Json::Kind::String:
      return v.asString().empty();
    default:
      return false;
  }
}

}  // namespace

model::DocumentPtr normalizeDocument(const Json& value) {
  return normalizeValue(DomValue(&value));
}

model::DocumentPtr normalizeDocument(base::JsonRef value) {
  return normalizeValue(TapeValue(value));
}

DocumentFileRead parseDocumentFile(std::string_view text) {
  DocumentFileRead result;
  // A tape rather than values: a large drawing is read without an
  // allocation per member, and its texts stay views of `text`.
  std::optional<base::JsonTape> parsed = base::parseJsonTape(text);
  if (!parsed) {
    result.error = kNotADocumentMessage;
    return result;
  }
  TapeValue root(parsed->root());
  std::optional<std::string_view> format = asText(root.find("format"));
  TapeValue document = root.find("document");
  if (!format || *format != kDocumentFormat || falseLike(document)) {
    result.error = kNotADocumentMessage;
    return result;
  }
  TapeValue version = root.find("version");
  if (version.isNumber() && version.asNumber() > 1) {
    result.error = kNewerVersionMessage;
    return result;
  }
  // Only an envelope whose document is a record can be damaged; any other
  // document member reads as an empty drawing.
  std::string_view damage;
  result.document = normalizeValue(document, document.isObject() ? &damage : nullptr);
  if (!result.document) result.error = damage;
  return result;
}

bool isDocumentText(std::string_view extension, std::string_view text) {
  if (base::toLowerJs(extension) == "quorix") return true;
  std::string head = base::cutUtf16(text, 400);
  std::size_t pos = 0;
  while (pos < head.size()) {
    std::size_t next = pos;
    if (!base::isJsWhitespace(base::decodeUtf8(head, next))) break;
    pos = next;
  }
  if (pos >= head.size() || head[pos] != '{') return false;
  return head.find("\"quorix-document\"", pos + 1) != std::string::npos;
}

}  // namespace quorix::documents
