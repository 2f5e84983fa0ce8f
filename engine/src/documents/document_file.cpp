#include "documents/document_file.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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

double readNumber(const Json* v, double fallback, double min, double max) {
  if (!v || !v->isNumber() || !std::isfinite(v->asNumber())) return fallback;
  return std::clamp(v->asNumber(), min, max);
}

const Json& asRecord(const Json* v) {
  static const Json empty = Json::object();
  return v && v->isObject() ? *v : empty;
}

model::Style readStyle(const Json* v) {
  const Json& s = asRecord(v);
  const model::Style& d = model::defaultStyle();
  auto flag = [&](std::string_view name, bool fallback) {
    const Json* f = s.find(name);
    return f && f->isBool() ? f->asBool() : fallback;
  };
  model::Style style;
  style.bondLength = readNumber(s.find("bondLength"), d.bondLength, 10, 200);
  style.lineWidth = readNumber(s.find("lineWidth"), d.lineWidth, 0.3, 12);
  style.fontSize = readNumber(s.find("fontSize"), d.fontSize, 5, 120);
  style.bondSpacing = readNumber(s.find("bondSpacing"), d.bondSpacing, 0.05, 0.4);
  style.colorAtoms = flag("colorAtoms", d.colorAtoms);
  style.terminalCarbons = flag("terminalCarbons", d.terminalCarbons);
  return style;
}

// --- normalizeDocument -----------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
using model::kBracketLabelUnits;
using model::kLabelUnits;
using model::kTextUnits;

const std::string* asText(const Json* v) {
  return v && v->isString() ? &v->asString() : nullptr;
}
bool isExactlyTrue(const Json* v) {
  return v && v->isBool() && v->asBool();
}
bool isExactlyFalse(const Json* v) {
  return v && v->isBool() && !v->asBool();
}
bool isExactlyNumber(const Json* v, double n) {
  return v && v->isNumber() && v->asNumber() == n;
}

int readRounded(const Json* v, double fallback, double min, double max) {
  return static_cast<int>(base::roundHalfUp(readNumber(v, fallback, min, max)));
}

// A trimmed, non-empty text cut to `units` UTF-16 units (never inside a pair).
std::optional<std::string> readShortText(const Json* v, std::size_t units) {
  const std::string* s = asText(v);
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
struct Reading {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::vector<DocObject> objects;
  std::unordered_set<std::string_view> atomKeys;
  std::unordered_set<std::string_view> bondKeys;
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

std::optional<model::AttachTarget> readRef(const Json* v, const Reading& r) {
  const Json& ref = asRecord(v);
  const std::string* id = asText(ref.find("id"));
  const std::string* kind = asText(ref.find("kind"));
  if (!id || !kind) return std::nullopt;
  if (*kind == "atom" && r.atomKeys.count(*id))
    return model::AttachTarget{model::AttachKind::Atom, *id};
  if (*kind == "bond" && r.bondKeys.count(*id))
    return model::AttachTarget{model::AttachKind::Bond, *id};
  return std::nullopt;
}

std::optional<model::RepeatEnd> readRepeatEnd(const Json* v, const Reading& r) {
  const Json& e = asRecord(v);
  model::RepeatEnd end;
  end.x = readNumber(e.find("x"), NAN);
  end.y = readNumber(e.find("y"), NAN);
  if (!std::isfinite(end.x) || !std::isfinite(end.y)) return std::nullopt;
  end.angle = readNumber(e.find("angle"), 0, -2 * kPi, 2 * kPi);
  const std::string* bond = asText(e.find("bond"));
  if (bond && r.bondKeys.count(*bond)) {
    end.bond = *bond;
    end.t = readNumber(e.find("t"), 0.5, 0, 1);
    end.forward = !isExactlyFalse(e.find("forward"));
    end.turn = readNumber(e.find("turn"), 0, -kPi, kPi);
  }
  return end;
}

std::optional<Atom> readAtom(std::string_view key, const Json& v) {
  Atom a;
  a.x = readNumber(v.find("x"), NAN);
  a.y = readNumber(v.find("y"), NAN);
  if (!std::isfinite(a.x) || !std::isfinite(a.y)) return std::nullopt;
  a.id = std::string(key);
  const std::string* el = asText(v.find("el"));
  std::optional<std::string> symbol = el ? chemistry::parseElementSymbol(*el) : std::nullopt;
  a.el = symbol ? *symbol : "C";
  a.charge = readRounded(v.find("charge"), 0, -9, 9);
  if (int iso = readRounded(v.find("isotope"), 0, 0, 400); iso > 0) a.isotope = iso;
  if (int rad = readRounded(v.find("radical"), 0, 0, 2); rad > 0) a.radical = rad;
  a.label = readShortText(v.find("label"), kLabelUnits);
  return a;
}

// Two atoms joined by a bond, in either direction.
struct AtomPair {
  std::string_view first, second;
  AtomPair(std::string_view a, std::string_view b)
      : first(std::min(a, b)), second(std::max(a, b)) {}
  bool operator==(const AtomPair&) const = default;
};

struct AtomPairHash {
  std::size_t operator()(const AtomPair& p) const {
    std::hash<std::string_view> h;
    return h(p.first) * 31 + h(p.second);
  }
};

// A value of a fixed set, or the fallback when the member is not one of its texts.
template <class E, class Parse>
E readChoice(const Json& record, std::string_view name, Parse parse, E fallback) {
  const std::string* text = asText(record.find(name));
  std::optional<E> parsed = text ? parse(*text) : std::nullopt;
  return parsed ? *parsed : fallback;
}

std::optional<DocObject> readObject(std::string_view key, const Json& v, const Reading& r) {
  const std::string* type = asText(v.find("type"));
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
  switch (*kind) {
    case model::ObjectType::Arrow: {
      model::ArrowObject a;
      a.x1 = readNumber(v.find("x1"), NAN);
      a.y1 = readNumber(v.find("y1"), NAN);
      a.x2 = readNumber(v.find("x2"), NAN);
      a.y2 = readNumber(v.find("y2"), NAN);
      if (!finite({a.x1, a.y1, a.x2, a.y2})) return std::nullopt;
      a.kind = readChoice(v, "kind", model::parseArrowKind, model::ArrowKind::Forward);
      if (model::isCurvedArrowKind(a.kind)) {
        a.bend = readNumber(v.find("bend"), model::kDefaultBend, -2.5, 2.5);
        a.from = readRef(v.find("from"), r);
        a.to = readRef(v.find("to"), r);
      }
      o.data = std::move(a);
      break;
    }
    case model::ObjectType::Bracket: {
      model::BracketObject b;
      b.x = readNumber(v.find("x"), NAN);
      b.y = readNumber(v.find("y"), NAN);
      b.w = readNumber(v.find("w"), NAN);
      b.h = readNumber(v.find("h"), NAN);
      if (!finite({b.x, b.y, b.w, b.h}) || b.w <= 0 || b.h <= 0) return std::nullopt;
      b.style = bracketStyle(model::BracketStyle::Square);
      b.sub = readShortText(v.find("sub"), kBracketLabelUnits);
      b.sup = readShortText(v.find("sup"), kBracketLabelUnits);
      o.data = std::move(b);
      break;
    }
    case model::ObjectType::Repeat: {
      const Json* ends = v.find("ends");
      if (!ends || !ends->isArray() || ends->asArray().size() < 2) return std::nullopt;
      std::optional<model::RepeatEnd> first = readRepeatEnd(&ends->asArray()[0], r);
      std::optional<model::RepeatEnd> second = readRepeatEnd(&ends->asArray()[1], r);
      if (!first || !second) return std::nullopt;
      model::RepeatObject rep;
      rep.style = bracketStyle(model::BracketStyle::Round);
      rep.ends = {std::move(*first), std::move(*second)};
      rep.size = readNumber(v.find("size"), 56, 2, 4000);
      rep.sub = readShortText(v.find("sub"), kBracketLabelUnits);
      rep.sup = readShortText(v.find("sup"), kBracketLabelUnits);
      if (const Json* ls = v.find("labelSize");
          ls && ls->isNumber() && std::isfinite(ls->asNumber()))
        rep.labelSize = std::clamp(ls->asNumber(), 4.0, 400.0);
      o.data = std::move(rep);
      break;
    }
    case model::ObjectType::Orbital: {
      model::OrbitalObject orb;
      orb.x = readNumber(v.find("x"), NAN);
      orb.y = readNumber(v.find("y"), NAN);
      if (!finite({orb.x, orb.y})) return std::nullopt;
      orb.kind = readChoice(v, "kind", model::parseOrbitalKind, model::OrbitalKind::P);
      orb.angle = readNumber(v.find("angle"), -kPi / 2);
      orb.size = readNumber(v.find("size"), 36, 1, 2000);
      orb.fill = readChoice(v, "fill", model::parseOrbitalFill, model::OrbitalFill::Shaded);
      orb.invert = isExactlyTrue(v.find("invert"));
      const std::string* at = asText(v.find("at"));
      if (at && r.atomKeys.count(*at)) orb.at = *at;
      o.data = std::move(orb);
      break;
    }
    case model::ObjectType::Text: {
      const std::string* text = asText(v.find("text"));
      if (!text) return std::nullopt;
      model::TextObject t;
      t.x = readNumber(v.find("x"), NAN);
      t.y = readNumber(v.find("y"), NAN);
      if (!finite({t.x, t.y})) return std::nullopt;
      t.text = base::cutUtf16(*text, kTextUnits);
      t.size = readNumber(v.find("size"), 16, 4, 400);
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

}  // namespace

model::DocumentPtr normalizeDocument(const Json& value) {
  const Json& src = asRecord(&value);
  Reading r;

  std::vector<base::JsonEntry> atomEntries = base::jsObjectEntries(asRecord(src.find("atoms")));
  r.atomKeys.reserve(atomEntries.size());
  r.atoms.reserve(atomEntries.size());
  for (const base::JsonEntry& e : atomEntries) {
    std::optional<Atom> atom = readAtom(e.key, asRecord(e.value));
    if (!atom) continue;
    r.atomKeys.insert(e.key);
    r.countKey(e.key);
    r.atoms.push_back(std::move(*atom));
  }

  std::vector<base::JsonEntry> bondEntries = base::jsObjectEntries(asRecord(src.find("bonds")));
  std::unordered_set<AtomPair, AtomPairHash> pairs;
  pairs.reserve(bondEntries.size());
  r.bondKeys.reserve(bondEntries.size());
  for (const base::JsonEntry& e : bondEntries) {
    const Json& v = asRecord(e.value);
    const std::string* a = asText(v.find("a"));
    const std::string* b = asText(v.find("b"));
    if (!a || !b || *a == *b || !r.atomKeys.count(*a) || !r.atomKeys.count(*b)) continue;
    if (!pairs.insert(AtomPair(*a, *b)).second) continue;
    Bond bond;
    bond.id = std::string(e.key);
    bond.a = *a;
    bond.b = *b;
    const Json* order = v.find("order");
    bond.order = isExactlyNumber(order, 2) ? 2 : isExactlyNumber(order, 3) ? 3 : 1;
    const std::string* stereo = asText(v.find("stereo"));
    auto parsedStereo = stereo && bond.order == 1 ? model::parseBondStereo(*stereo) : std::nullopt;
    bond.stereo = parsedStereo ? *parsedStereo : model::BondStereo::None;
    const std::string* place = asText(v.find("place"));
    if (place && bond.order == 2) bond.place = model::parseBondPlace(*place);
    r.bondKeys.insert(e.key);
    r.countKey(e.key);
    r.bonds.push_back(std::move(bond));
  }

  for (const base::JsonEntry& e : base::jsObjectEntries(asRecord(src.find("objects")))) {
    std::optional<DocObject> object = readObject(e.key, asRecord(e.value), r);
    if (!object) continue;
    r.countKey(e.key);
    r.objects.push_back(std::move(*object));
  }

  double stored =
      base::roundHalfUp(readNumber(src.find("seq"), 1, 1, static_cast<double>(model::kMaxSeq)));
  std::int64_t seq = std::max(static_cast<std::int64_t>(stored), r.maxNumber + 1);
  if (r.renumber) seq = renumber(r, seq);

  auto doc = std::make_shared<model::Document>();
  doc->style = readStyle(src.find("style"));
  doc->atoms = buildMap(r.atoms);
  doc->bonds = buildMap(r.bonds);
  doc->objects = buildMap(r.objects);
  doc->seq = seq;
  return doc;
}

DocumentFileRead parseDocumentFile(std::string_view text) {
  DocumentFileRead result;
  std::optional<Json> parsed = base::parseJson(text);
  if (!parsed) {
    result.error = kNotADocumentMessage;
    return result;
  }
  const Json& root = asRecord(&*parsed);
  const std::string* format = asText(root.find("format"));
  const Json* document = root.find("document");
  auto falseLike = [](const Json* v) {
    if (!v) return true;
    switch (v->kind()) {
      case Json::Kind::Null:
        return true;
      case Json::Kind::Bool:
        return !v->asBool();
      case Json::Kind::Number:
        return v->asNumber() == 0 || std::isnan(v->asNumber());
      case Json::Kind::String:
        return v->asString().empty();
      default:
        return false;
    }
  };
  if (!format || *format != kDocumentFormat || falseLike(document)) {
    result.error = kNotADocumentMessage;
    return result;
  }
  const Json* version = root.find("version");
  if (version && version->isNumber() && version->asNumber() > 1) {
    result.error = kNewerVersionMessage;
    return result;
  }
  result.document = normalizeDocument(*document);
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
