/*
 * Builds documents from short rows, derives variants with one record changed, and copies a
 * document's content out for comparison. Records are shared between documents, so the variants
 * copy a record, change the copy and put it back through a draft. A pointer comparison cannot
 * reveal a change made in place, which is what the snapshot of plain values is for.
 */
#pragma once

// Small drawings for the edit tests, written as lists of records.

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/document.h"

namespace quorix::model::fixtures {

struct A {
  const char* id;
  double x;
  double y;
  const char* el = "C";
};
struct B {
  const char* id;
  const char* a;
  const char* b;
  int order = 1;
};

// The counter starts at 100 by default, which keeps identifiers made by an edit apart from the low
// ones written by hand: the first new atom is a100.
inline DocumentPtr drawing(std::initializer_list<A> atoms, std::initializer_list<B> bonds = {},
                           std::vector<DocObject> objects = {}, std::int64_t seq = 100) {
  return editDocument(newDocument(), [&](DocumentDraft& d) {
    for (const A& a : atoms) {
      Atom atom;
      atom.id = a.id;
      atom.x = a.x;
      atom.y = a.y;
      atom.el = a.el;
      d.putAtom(atom);
    }
    for (const B& b : bonds) {
      Bond bond;
      bond.id = b.id;
      bond.a = b.a;
      bond.b = b.b;
      bond.order = b.order;
      d.putBond(bond);
    }
    for (DocObject& o : objects) d.putObject(std::move(o));
    d.setSeq(seq);
  });
}

/// A document with one record changed by `change`.
template <class Change>
DocumentPtr withAtom(const DocumentPtr& doc, const std::string& id, Change&& change) {
  // The identifier must exist, since the lookup is dereferenced unchecked.
  return editDocument(doc, [&](DocumentDraft& d) {
    Atom a = *d.atom(id);
    change(a);
    d.putAtom(a);
  });
}
template <class Change>
DocumentPtr withBond(const DocumentPtr& doc, const std::string& id, Change&& change) {
  return editDocument(doc, [&](DocumentDraft& d) {
    Bond b = *d.bond(id);
    change(b);
    d.putBond(b);
  });
}

// Taking the type from the field lets a caller pass an arrow, bracket or other kind of object data
// directly.
inline DocObject object(const std::string& id, decltype(DocObject::data) data) {
  DocObject o;
  o.id = id;
  o.data = std::move(data);
  return o;
}

// Bend and attachments keep their defaults; a caller that needs them sets them on the result.
inline ArrowObject arrow(ArrowKind kind, double x1, double y1, double x2, double y2) {
  ArrowObject a;
  a.kind = kind;
  a.x1 = x1;
  a.y1 = y1;
  a.x2 = x2;
  a.y2 = y2;
  return a;
}

inline AttachTarget atomTarget(const std::string& id) {
  return {AttachKind::Atom, id};
}
inline AttachTarget bondTarget(const std::string& id) {
  return {AttachKind::Bond, id};
}

/// Every record and field of a document, to compare values before and after.
struct Snapshot {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::vector<DocObject> objects;
  Style style;
  std::int64_t seq;
  bool operator==(const Snapshot&) const = default;
};
// Records are copied by value and in document order, so a changed order also makes two snapshots
// differ.
inline Snapshot snapshot(const Document& doc) {
  Snapshot s;
  for (const auto& a : doc.atoms) s.atoms.push_back(*a);
  for (const auto& b : doc.bonds) s.bonds.push_back(*b);
  for (const auto& o : doc.objects) s.objects.push_back(*o);
  s.style = doc.style;
  s.seq = doc.seq;
  return s;
}

inline std::vector<std::string> atomIds(const Document& doc) {
  std::vector<std::string> out;
  for (const auto& a : doc.atoms) out.push_back(a->id);
  return out;
}
inline std::vector<std::string> bondIds(const Document& doc) {
  std::vector<std::string> out;
  for (const auto& b : doc.bonds) out.push_back(b->id);
  return out;
}

inline double degrees(double radians) {
  return radians * 180 / 3.141592653589793;
}

}  // namespace quorix::model::fixtures
