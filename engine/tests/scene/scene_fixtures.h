/*
 * Turns compact atom and bond rows into a model document and turns scene output back into text a
 * test can compare. makeDoc fills a fresh document from the two spec types through one draft edit,
 * and the text helpers flatten runs and primitives into one line, so that a mismatch prints
 * readably.
 */
#pragma once

// Small documents for the scene tests, built through the document draft.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "scene/primitive.h"

namespace quorix::scene::testing {

// Tests fill this by position, as in {"a1", 0, 0, "C", 1}, so the field order is part of its use
// and new fields belong at the end. {"a2", 40, 0} alone gives a neutral carbon.
struct AtomSpec {
  std::string id;
  double x = 0, y = 0;
  std::string el = "C";
  int charge = 0;
  std::optional<int> isotope;
  std::optional<int> radical;
  std::optional<std::string> label;
};

struct BondSpec {
  std::string id;
  std::string a, b;
  int order = 1;
  model::BondStereo stereo = model::BondStereo::None;
  std::optional<model::BondPlace> place;
};

// Every entry goes through the same draft: the style first, then atoms, then bonds, so both ends
// of a bond are already in the draft when it is put. Rows keep their order, which the paint-order
// tests rely on.
inline model::DocumentPtr makeDoc(const std::vector<AtomSpec>& atoms,
                                  const std::vector<BondSpec>& bonds = {},
                                  const std::vector<model::DocObject>& objects = {},
                                  const model::Style& style = model::defaultStyle()) {
  return model::editDocument(model::newDocument(), [&](model::DocumentDraft& d) {
    d.setStyle(style);
    for (const AtomSpec& s : atoms) {
      model::Atom a;
      a.id = s.id;
      a.x = s.x;
      a.y = s.y;
      a.el = s.el;
      a.charge = s.charge;
      a.isotope = s.isotope;
      a.radical = s.radical;
      a.label = s.label;
      d.putAtom(a);
    }
    for (const BondSpec& s : bonds) {
      model::Bond b;
      b.id = s.id;
      b.a = s.a;
      b.b = s.b;
      b.order = s.order;
      b.stereo = s.stereo;
      b.place = s.place;
      d.putBond(b);
    }
    for (const model::DocObject& o : objects) d.putObject(o);
  });
}

/// Runs as compact text: each run's text, "_" after a subscript, "^" after a
/// superscript, separated by spaces ("H O _2" is not used: "H O 2_").
inline std::string runsText(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& r : runs) {
    if (!out.empty()) out += ' ';
    out += r.text;
    if (r.shift == RunShift::Sub) out += '_';
    if (r.shift == RunShift::Sup) out += '^';
  }
  return out;
}

/// The kinds of a list of primitives, as "line line text ...".
inline std::string kindsText(const std::vector<Primitive>& prims) {
  std::string out;
  for (const Primitive& p : prims) {
    if (!out.empty()) out += ' ';
    out += toText(kindOf(p));
  }
  return out;
}

// The tolerance is absolute and applies to each of the four numbers on its own. A NaN on either
// side fails, because its comparison is false.
inline ::testing::AssertionResult rectNear(const Rect& a, const Rect& b, double eps = 1e-9) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.w - b.w) <= eps &&
      std::fabs(a.h - b.h) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "{" << a.x << ", " << a.y << ", " << a.w << ", " << a.h
                                       << "} vs {" << b.x << ", " << b.y << ", " << b.w << ", "
                                       << b.h << "}";
}

}  // namespace quorix::scene::testing
