/*
 * Turns atom labels into real atoms and bonds, and later moves those atoms to coordinates from an
 * outside layout. Labels with a solved structure are expanded, and classifyLabels sorts the rest
 * by text. expandLabels solves its labels against the original document before editing, then draws
 * a provisional fan in one edit. Its result goes through expansionMolecules, fitExpandedMolecule
 * for each molecule and applyExpansionLayout; when a fit is refused, the fan coordinates still
 * stand.
 */
#include "model/label_expansion.h"

#include <cmath>
#include <deque>
#include <span>

#include "base/text.h"
#include "chemistry/label_tables.h"
#include "model/bond_edits.h"
#include "model/edit_steps.h"

namespace quorix::model {
namespace {

using detail::atomPoint;

// A 60 degree turn from the incoming bond leaves 120 degrees between the two bonds, so a chain
// zigzags.
constexpr double kFanStep = 60 * kRadiansPerDegree;
constexpr double kFallbackBondLength = 40;
constexpr double kLayoutTolerance = 0.05;  // bond lengths

double expansionBondLength(const Document& doc) {
  return doc.style.bondLength == 0 ? kFallbackBondLength : doc.style.bondLength;
}

// A text without its trailing run of the given code points.
std::string withoutTrailing(const std::string& text, bool (*strip)(char32_t)) {
  // Works on code points because the prime U+2032 takes several bytes in UTF-8, and popping bytes
  // would split it.
  std::vector<char32_t> cps = base::codePoints(text);
  while (!cps.empty() && strip(cps.back())) cps.pop_back();
  return base::fromCodePoints(cps);
}

bool isPrime(char32_t cp) {
  return cp == U'\'' || cp == U'\u2032';
}
bool isDigit(char32_t cp) {
  return cp >= U'0' && cp <= U'9';
}

}  // namespace

// Null covers an unknown atom, an atom without a label and a label without a solution alike, so
// callers that must tell these apart test the label first.
std::shared_ptr<const chemistry::LabelStructure> labelStructure(const Document& doc,
                                                                std::string_view atomId) {
  const Atom* atom = doc.atoms.find(atomId);
  if (!atom || !atom->label) return nullptr;
  std::vector<int> orders;
  for (const Neighbor& n : neighborsOf(doc, atomId)) {
    const Bond* bond = doc.bonds.find(n.bond);
    // A bond record that is not found counts as a single bond, so the neighbour still uses up a
    // valence.
    orders.push_back(bond ? bond->order : 1);
  }
  return chemistry::solveLabel(*atom->label, orders);
}

bool isPlaceholderLabel(std::string_view label) {
  // Primes first, then digits: "R1'" is R numbered and primed, "R'1" is not.
  std::string core = withoutTrailing(withoutTrailing(base::trimJs(label), isPrime), isDigit);
  for (std::string_view generic : chemistry::genericLabels())
    if (core == generic) return true;
  return false;
}

LabelClasses classifyLabels(const Document& doc, const std::optional<IdList>& atomIds) {
  LabelClasses out;
  IdSet placeholders, unread;
  auto visit = [&](const Atom& atom) {
    // The structure test comes before the placeholder test, so a generic-looking label that does
    // solve appears in neither list.
    if (!atom.label || labelStructure(doc, atom.id)) return;
    if (isPlaceholderLabel(*atom.label)) {
      if (placeholders.insert(*atom.label)) out.placeholders.push_back(*atom.label);
    } else if (unread.insert(*atom.label)) {
      out.unread.push_back(*atom.label);
    }
  };
  if (atomIds) {
    for (const std::string& id : *atomIds)
      if (const Atom* atom = doc.atoms.find(id)) visit(*atom);
  } else {
    for (const auto& atom : doc.atoms) visit(*atom);
  }
  return out;
}

LabelExpansion expandLabels(const DocumentPtr& doc, const std::optional<IdList>& atomIds) {
  LabelExpansion out;
  out.doc = doc;
  IdSet listed;
  // Unknown and repeated identifiers are dropped here, so the lookups below find a record and no
  // atom is expanded twice.
  if (atomIds) {
    for (const std::string& id : *atomIds)
      if (doc->atoms.contains(id) && listed.insert(id)) out.atoms.push_back(id);
  } else {
    for (const auto& atom : doc->atoms) out.atoms.push_back(atom->id);
  }

  struct Job {
    const Atom* atom;
    std::shared_ptr<const chemistry::LabelStructure> structure;
  };
  std::vector<Job> jobs;
  IdSet keptTexts;
  for (const std::string& id : out.atoms) {
    const Atom* atom = doc->atoms.find(id);
    if (!atom->label) continue;
    // Solving every label before the edit means the bonds drawn for one label cannot change the
    // orders another is solved with.
    if (auto structure = labelStructure(*doc, id))
      jobs.push_back({atom, std::move(structure)});
    else if (keptTexts.insert(*atom->label))
      out.kept.push_back(*atom->label);
  }
  // With nothing to expand, the answer holds the same document pointer, so no edit is made.
  if (jobs.empty()) return out;

  const double length = expansionBondLength(*doc);
  out.doc = editDocument(doc, [&](DocumentDraft& d) {
    for (const Job& job : jobs) {
      const Atom& labelled = *job.atom;
      const chemistry::LabelStructure& s = *job.structure;
      const std::size_t count = s.atoms.size();
      Point at = atomPoint(labelled);

      // Outward: away from the atom's neighbours (in the drawing as it was).
      Point sum{0, 0};
      for (const Neighbor& n : neighborsOf(*doc, labelled.id)) {
        Point v = subPoints(atomPoint(*doc->atoms.find(n.atom)), at);
        double len = vectorLength(v);
        // Each neighbour counts as a unit vector, so a long bond pulls no harder than a short one;
        // a neighbour on the same point adds zero instead of dividing by zero.
        sum = addPoints(sum, scalePoint(v, 1 / (len == 0 ? 1 : len)));
      }
      // Neighbours that cancel out, such as two on opposite sides, or no neighbours at all leave
      // no direction, and the fan then points along +x.
      double outward = vectorLength(sum) > 1e-6 ? std::atan2(-sum.y, -sum.x) : 0;

      // Spanning tree from atom 0, breadth first over the bonds in order.
      std::vector<std::vector<std::size_t>> children(count);
      std::vector<std::size_t> order{0};
      std::vector<bool> reached(count, false);
      if (count > 0) reached[0] = true;
      // The loop indexes `order` because the vector grows while it is walked.
      for (std::size_t i = 0; i < order.size(); ++i) {
        std::size_t p = order[i];
        for (const chemistry::LabelBond& bond : s.bonds) {
          std::size_t q;
          if (std::size_t(bond.a) == p)
            q = bond.b;
          else if (std::size_t(bond.b) == p)
            q = bond.a;
          else
            continue;
          // A ring-closing bond reaches an atom already in the tree and adds no child; the bond
          // loop below still draws it.
          if (q >= count || reached[q]) continue;
          reached[q] = true;
          children[p].push_back(q);
          order.push_back(q);
        }
      }

      // The labelled atom becomes atom 0; a generic stays a labelled carbon.
      Atom head = labelled;
      const chemistry::LabelAtom& root = s.atoms.front();
      if (root.label) {
        head.el = "C";
        head.charge = 0;
        head.label = root.label;
      } else {
        head.el = root.el;
        head.charge = root.charge;
        head.label.reset();
      }
      d.putAtom(head);

      std::vector<std::string> ids(count);
      std::vector<Point> places(count);
      std::vector<double> angles(count);
      ids[0] = labelled.id;
      places[0] = at;
      angles[0] = outward;
      IdList made;
      // Breadth-first order ensures that a parent's identifier, place and angle are set before its
      // children use them.
      for (std::size_t p : order) {
        const std::size_t m = children[p].size();
        for (std::size_t k = 0; k < m; ++k) {
          double offset;
          if (p == 0) {
            // The root's children are centred on the outward direction: one at 0, two at -30 and
            // 30, three at -60, 0 and 60 degrees.
            offset = (double(k) - double(m - 1) / 2) * kFanStep;
          } else {
            double side = k % 2 == 0 ? 1 : -1;
            // Later children alternate sides and widen: for an odd p, 60, -60, 120, then -120
            // degrees. The sign flips for an even p, so a chain numbered 0, 1, 2, 3 turns 60 at
            // atom 1 and -60 at atom 2.
            offset = side * kFanStep * double(1 + k / 2) * (p % 2 == 1 ? 1 : -1);
          }
          std::size_t c = children[p][k];
          double theta = angles[p] + offset;
          Point place = addPoints(places[p], fromAngle(theta, length));
          const chemistry::LabelAtom& child = s.atoms[c];
          std::string id = putAtom(d, place, child.label ? "C" : child.el);
          if (child.label || child.charge != 0) {
            Atom marked = *d.atom(id);
            if (child.label)
              marked.label = child.label;
            else
              marked.charge = child.charge;
            d.putAtom(std::move(marked));
          }
          ids[c] = id;
          places[c] = place;
          angles[c] = theta;
          made.push_back(id);
        }
      }
      for (const chemistry::LabelBond& bond : s.bonds) {
        if (std::size_t(bond.a) >= count || std::size_t(bond.b) >= count) continue;
        const std::string& a = ids[bond.a];
        const std::string& b = ids[bond.b];
        // An atom the tree did not reach has an empty identifier, and its bonds are skipped.
        if (a.empty() || b.empty() || a == b) continue;
        Bond next;
        next.id = d.nextId('b');
        next.a = a;
        next.b = b;
        next.order = bond.order;
        // The fan places atoms without regard to cis or trans, so the drawn geometry of these
        // bonds carries no meaning.
        if (next.order == 2) out.unspecified.insert(next.id);
        d.putBond(std::move(next));
      }
      // This copy must come before `made` is moved from on the next line.
      out.atoms.insert(out.atoms.end(), made.begin(), made.end());
      out.added.emplace_back(labelled.id, std::move(made));
    }
  });
  return out;
}

// --- Library layout --------------------------------------------------------------

std::vector<ExpansionMolecule> expansionMolecules(const LabelExpansion& expansion) {
  std::vector<ExpansionMolecule> out;
  IdSet fresh;
  for (const auto& [labelled, made] : expansion.added)
    for (const std::string& id : made) fresh.insert(id);
  IdSet handled;
  for (const auto& [labelled, made] : expansion.added) {
    // Two expanded labels in one connected molecule give a single entry, since the first walk
    // marks both as handled.
    if (handled.contains(labelled)) continue;
    ExpansionMolecule molecule;
    molecule.atoms = connectedAtoms(*expansion.doc, labelled);
    for (const std::string& id : molecule.atoms) {
      handled.insert(id);
      if (fresh.contains(id)) molecule.fresh.insert(id);
    }
    out.push_back(std::move(molecule));
  }
  return out;
}

std::optional<std::vector<std::pair<std::string, Point>>> fitExpandedMolecule(
    const ExpansionMolecule& molecule, const std::vector<LaidOutAtom>& atoms, double bondLength,
    double libraryBondLength) {
  double length = bondLength == 0 ? kFallbackBondLength : bondLength;
  std::vector<const LaidOutAtom*> kept, made;
  for (const LaidOutAtom& atom : atoms) {
    if (!atom.library) continue;
    (molecule.fresh.contains(atom.id) ? made : kept).push_back(&atom);
  }
  // A lost new atom makes the counts differ and refuses the fit; a lost kept atom is merely left
  // out of it.
  if (kept.empty() || made.size() != molecule.fresh.size()) return std::nullopt;

  double scale = length / (libraryBondLength == 0 ? 1 : libraryBondLength);
  if (kept.size() >= 2) {
    double drawingSum = 0, librarySum = 0;
    for (const LaidOutAtom* atom : kept) {
      // Distances are taken from the first kept atom. Drawing distances of 40 and 80 against
      // library distances of 1.5 and 3 give 120 / 4.5, a scale of about 26.7.
      drawingSum += distance(atom->drawing, kept.front()->drawing);
      librarySum += distance(*atom->library, *kept.front()->library);
    }
    // Kept atoms that all coincide in either layout give no usable ratio, so the bond length scale
    // stands.
    if (drawingSum > 1e-6 && librarySum > 1e-6) scale = drawingSum / librarySum;
  }
  Point offset = subPoints(kept.front()->drawing, scalePoint(*kept.front()->library, scale));
  auto place = [&](const LaidOutAtom& atom) {
    return addPoints(scalePoint(*atom.library, scale), offset);
  };
  // As nothing is rotated, a layout turned relative to the kept atoms fails here. With a length of
  // 40 the limit is 2 units, and the negated comparison also refuses NaN.
  for (const LaidOutAtom* atom : kept)
    if (!(distance(place(*atom), atom->drawing) < kLayoutTolerance * length)) return std::nullopt;
  std::vector<std::pair<std::string, Point>> out;
  for (const LaidOutAtom* atom : made) {
    Point p = place(*atom);
    // A new atom without finite coordinates is left out of the answer and so keeps its fan
    // position.
    if (std::isfinite(p.x) && std::isfinite(p.y)) out.emplace_back(atom->id, p);
  }
  return out;
}

LabelExpansion applyExpansionLayout(const LabelExpansion& expansion,
                                    const std::vector<std::pair<std::string, Point>>& places) {
  // The lists and the set of unspecified bonds carry over unchanged, because only coordinates move
  // and identifiers stay the same.
  LabelExpansion out = expansion;
  out.doc = editDocument(expansion.doc, [&](DocumentDraft& d) {
    for (const auto& [id, p] : places) {
      const Atom* atom = d.atom(id);
      if (!atom) continue;
      Atom moved = *atom;
      moved.x = p.x;
      moved.y = p.y;
      d.putAtom(std::move(moved));
    }
  });
  return out;
}

}  // namespace quorix::model
