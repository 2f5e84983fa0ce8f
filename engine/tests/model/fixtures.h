#pragma once

// Small documents for the model tests, written as plain record lists.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/document.h"

namespace quorix::model::testing {

inline Atom atomAt(std::string id, double x, double y, std::string el = "C") {
  Atom a;
  a.id = std::move(id);
  a.x = x;
  a.y = y;
  a.el = std::move(el);
  return a;
}

inline Bond bondOf(std::string id, std::string a, std::string b, int order = 1) {
  Bond bond;
  bond.id = std::move(id);
  bond.a = std::move(a);
  bond.b = std::move(b);
  bond.order = order;
  return bond;
}

/// A document holding exactly these records, in this order.
inline DocumentPtr documentOf(const std::vector<Atom>& atoms, const std::vector<Bond>& bonds,
                              const std::vector<DocObject>& objects = {}) {
  return editDocument(newDocument(), [&](DocumentDraft& d) {
    for (const Atom& a : atoms) d.putAtom(a);
    for (const Bond& b : bonds) d.putBond(b);
    for (const DocObject& o : objects) d.putObject(o);
  });
}

/// A regular n-ring of carbons "r0".."r(n-1)" with bonds "rb0".. joining
/// neighbours, rb(i) from r(i) to r(i+1).
inline DocumentPtr ringDocument(int n, double side = 40) {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  double radius = side / (2 * std::sin(std::numbers::pi / n));
  for (int i = 0; i < n; ++i) {
    double angle = 2 * std::numbers::pi * i / n;
    atoms.push_back(
        atomAt("r" + std::to_string(i), radius * std::cos(angle), radius * std::sin(angle)));
  }
  for (int i = 0; i < n; ++i)
    bonds.push_back(bondOf("rb" + std::to_string(i), "r" + std::to_string(i),
                           "r" + std::to_string((i + 1) % n)));
  return documentOf(atoms, bonds);
}

/// The same document with one atom moved.
inline DocumentPtr moveAtom(const DocumentPtr& doc, const std::string& id, double x, double y) {
  return editDocument(doc, [&](DocumentDraft& d) {
    Atom a = *d.atom(id);
    a.x = x;
    a.y = y;
    d.putAtom(a);
  });
}

}  // namespace quorix::model::testing
