#include "interchange/chem_bridge.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "interchange/structure_record.h"
#include "model/atom_graph.h"
#include "model/fragments.h"

namespace quorix::interchange {

using model::Point;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFallbackBondLength = 40;

double bondLengthOf(const model::Document& doc) {
  return doc.style.bondLength == 0 ? kFallbackBondLength : doc.style.bondLength;
}

// Map number -> index in the answer record.
std::unordered_map<int, std::size_t> byMap(const RecordRead& read) {
  std::unordered_map<int, std::size_t> out;
  for (std::size_t i = 0; i < read.maps.size(); ++i)
    if (read.maps[i] > 0) out.emplace(read.maps[i], i);
  return out;
}

}  // namespace

RigidFit bestRigidFit(const std::vector<std::pair<std::string, Point>>& fresh,
                      const std::vector<std::pair<std::string, Point>>& old) {
  std::unordered_map<std::string_view, Point> oldById;
  for (const auto& [id, p] : old) oldById.emplace(id, p);
  std::vector<std::pair<Point, Point>> common;  // new, old
  for (const auto& [id, p] : fresh) {
    auto it = oldById.find(id);
    if (it != oldById.end()) common.emplace_back(p, it->second);
  }
  Point cn, co;
  for (const auto& [n, o] : common) {
    cn.x += n.x, cn.y += n.y, co.x += o.x, co.y += o.y;
  }
  double count = std::max<double>(static_cast<double>(common.size()), 1);
  cn = {cn.x / count, cn.y / count};
  co = {co.x / count, co.y / count};

  auto turn = [](Point p, bool mirrored, double angle) {
    double x = mirrored ? -p.x : p.x;
    return Point{x * std::cos(angle) - p.y * std::sin(angle),
                 x * std::sin(angle) + p.y * std::cos(angle)};
  };
  bool bestMirrored = false;
  double bestAngle = 0;
  double bestCost = INFINITY;
  for (int m = 0; m < 2; ++m) {
    for (int s = 0; s < 12; ++s) {
      double angle = s * 30 * kPi / 180;
      double cost = 0;
      for (const auto& [n, o] : common) {
        Point t = turn({n.x - cn.x, n.y - cn.y}, m == 1, angle);
        double dx = t.x - (o.x - co.x), dy = t.y - (o.y - co.y);
        cost += dx * dx + dy * dy;
      }
      cost *= 1 + (m == 1 ? 0.02 : 0) + s * 0.0001;
      if (cost < bestCost) {
        bestCost = cost;
        bestMirrored = m == 1;
        bestAngle = angle;
      }
    }
  }
  RigidFit fit;
  fit.mirrored = bestMirrored;
  for (const auto& [id, p] : fresh) {
    Point t = turn({p.x - cn.x, p.y - cn.y}, bestMirrored, bestAngle);
    fit.placed.emplace_back(id, Point{t.x + co.x, t.y + co.y});
  }
  return fit;
}

std::vector<LayoutJob> cleanUpJobs(const model::Document& doc, const model::Selection& selection) {
  std::vector<LayoutJob> jobs;
  bool everything =
      selection.atoms.empty() && selection.bonds.empty() && selection.objects.empty();
  model::IdList concerned;
  if (everything) {
    for (const auto& a : doc.atoms) concerned.push_back(a->id);
  } else {
    concerned = model::selectionAtoms(doc, selection).ids();
  }
  std::unordered_set<std::string> done;
  RecordOptions options;
  options.mapAtoms = true;
  for (const std::string& id : concerned) {
    if (done.count(id)) continue;
    std::vector<std::string> molecule = model::connectedAtoms(doc, id);
    for (const std::string& member : molecule) done.insert(member);
    if (molecule.size() < 2) continue;
    RecordWrite w = writeStructureRecord(doc, molecule, options);
    jobs.push_back({std::move(w.order), std::move(w.text)});
  }
  return jobs;
}

CleanUpResult applyCleanUp(const model::DocumentPtr& doc, const std::vector<LayoutJob>& jobs,
                           const std::vector<std::optional<std::string>>& answers) {
  struct Laid {
    std::vector<std::pair<std::string, Point>> places;
    // Bonds to revise: drawing atoms (narrow end first) and wedge (true) or hash.
    std::vector<std::pair<std::pair<std::string, std::string>, bool>> stereo;
    model::IdList atoms;
  };
  std::vector<Laid> laid;
  int unchanged = 0;
  double length = bondLengthOf(*doc);
  for (std::size_t j = 0; j < jobs.size() && j < answers.size(); ++j) {
    if (!answers[j]) continue;
    RecordReadResult read = readStructureRecord(*answers[j]);
    if (!read.ok()) continue;
    // A layout that would draw a stereo centre or a double bond otherwise
    // than the drawing has it would change the molecule: it stays as drawn.
    if (read.value->undrawnBonds > 0 || read.value->undrawnCentres > 0) {
      ++unchanged;
      continue;
    }
    const LayoutJob& job = jobs[j];
    // Library atom index -> drawing atom.
    std::vector<const std::string*> drawing(read.value->fragment.atoms.size(), nullptr);
    std::unordered_set<std::size_t> matched;
    for (std::size_t i = 0; i < read.value->maps.size(); ++i) {
      int map = read.value->maps[i];
      if (map < 1 || static_cast<std::size_t>(map) > job.atoms.size()) continue;
      drawing[i] = &job.atoms[static_cast<std::size_t>(map - 1)];
      matched.insert(static_cast<std::size_t>(map - 1));
    }
    if (matched.size() != job.atoms.size()) continue;
    double scale = length / read.value->meanBondLength;
    std::vector<std::pair<std::string, Point>> fresh, old;
    for (std::size_t i = 0; i < drawing.size(); ++i) {
      if (!drawing[i]) continue;
      const model::Atom& a = read.value->fragment.atoms[i];
      fresh.emplace_back(*drawing[i], Point{a.x * scale, a.y * scale});
      const model::Atom* now = doc->atoms.find(*drawing[i]);
      if (now) old.emplace_back(*drawing[i], Point{now->x, now->y});
    }
    RigidFit fit = bestRigidFit(fresh, old);
    Laid entry;
    entry.atoms = job.atoms;
    for (auto& [id, p] : fit.placed)
      if (std::isfinite(p.x) && std::isfinite(p.y)) entry.places.emplace_back(id, p);
    std::unordered_map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < read.value->fragment.atoms.size(); ++i)
      indexOf.emplace(read.value->fragment.atoms[i].id, i);
    for (const model::Bond& b : read.value->fragment.bonds) {
      if (b.stereo != model::BondStereo::Wedge && b.stereo != model::BondStereo::Hash) continue;
      const std::string* da = drawing[indexOf[b.a]];
      const std::string* db = drawing[indexOf[b.b]];
      if (!da || !db) continue;
      bool wedge = (b.stereo == model::BondStereo::Wedge) != fit.mirrored;
      entry.stereo.push_back({{*da, *db}, wedge});
    }
    laid.push_back(std::move(entry));
  }
  CleanUpResult result{doc, 0, unchanged};
  bool anyPlace = false;
  for (const Laid& l : laid) anyPlace = anyPlace || !l.places.empty();
  if (!anyPlace) return result;
  result.molecules = static_cast<int>(laid.size());
  result.doc = model::editDocument(doc, [&](model::DocumentDraft& d) {
    for (const Laid& l : laid) {
      for (const auto& [id, p] : l.places) {
        const model::Atom* atom = d.atom(id);
        if (!atom) continue;
        model::Atom moved = *atom;
        moved.x = p.x;
        moved.y = p.y;
        d.putAtom(std::move(moved));
      }
      if (l.stereo.empty()) continue;
      std::unordered_set<std::string> inMolecule(l.atoms.begin(), l.atoms.end());
      std::vector<std::string> bondIds;
      for (const auto& b : d.base().bonds)
        if (inMolecule.count(b->a) && inMolecule.count(b->b)) bondIds.push_back(b->id);
      for (const std::string& bondId : bondIds) {
        const model::Bond* bond = d.bond(bondId);
        if (!bond) continue;
        model::Bond revised = *bond;
        bool found = false;
        for (const auto& [ends, wedge] : l.stereo) {
          if ((ends.first == bond->a && ends.second == bond->b) ||
              (ends.first == bond->b && ends.second == bond->a)) {
            revised.a = ends.first;
            revised.b = ends.second;
            revised.order = 1;
            revised.place.reset();
            revised.stereo = wedge ? model::BondStereo::Wedge : model::BondStereo::Hash;
            found = true;
            break;
          }
        }
        if (!found && (bond->stereo == model::BondStereo::Wedge ||
                       bond->stereo == model::BondStereo::Hash))
          revised.stereo = model::BondStereo::None;
        d.putBond(std::move(revised));
      }
    }
  });
  return result;
}

ExpansionJob expansionJob(const model::DocumentPtr& doc,
                          const std::optional<model::IdList>& atomIds) {
  ExpansionJob job;
  job.expansion = model::expandLabels(doc, atomIds);
  if (job.expansion.added.empty()) return job;
  job.molecules = model::expansionMolecules(job.expansion);
  for (const model::ExpansionMolecule& molecule : job.molecules) {
    RecordOptions options;
    options.mapAtoms = true;
    for (const std::string& id : molecule.atoms)
      if (!molecule.fresh.contains(id)) options.keep.insert(id);
    job.records.push_back(
        writeStructureRecord(*job.expansion.doc, molecule.atoms, options).text);
  }
  return job;
}

model::LabelExpansion applyExpansionJob(const ExpansionJob& job,
                                        const std::vector<std::optional<std::string>>& answers) {
  std::vector<std::pair<std::string, Point>> places;
  const model::Document& doc = *job.expansion.doc;
  for (std::size_t m = 0; m < job.molecules.size() && m < answers.size(); ++m) {
    if (!answers[m]) continue;
    RecordReadResult read = readStructureRecord(*answers[m]);
    if (!read.ok()) continue;
    const model::ExpansionMolecule& molecule = job.molecules[m];
    std::unordered_map<int, std::size_t> index = byMap(*read.value);
    std::vector<model::LaidOutAtom> atoms;
    for (std::size_t i = 0; i < molecule.atoms.size(); ++i) {
      const model::Atom* a = doc.atoms.find(molecule.atoms[i]);
      if (!a) continue;
      model::LaidOutAtom laid{molecule.atoms[i], std::nullopt, {a->x, a->y}};
      auto it = index.find(static_cast<int>(i + 1));
      if (it != index.end()) {
        const model::Atom& l = read.value->fragment.atoms[it->second];
        laid.library = Point{l.x, l.y};
      }
      atoms.push_back(std::move(laid));
    }
    auto fitted = model::fitExpandedMolecule(molecule, atoms, doc.style.bondLength,
                                             read.value->meanBondLength);
    if (fitted) places.insert(places.end(), fitted->begin(), fitted->end());
  }
  if (places.empty()) return job.expansion;
  return model::applyExpansionLayout(job.expansion, places);
}

MolfileWriteResult exportMolfile(const ExpansionJob& job,
                                 const std::vector<std::optional<std::string>>& answers,
                                 std::string_view name) {
  model::LabelExpansion expansion = applyExpansionJob(job, answers);
  MolfileOptions options;
  options.name = std::string(name);
  for (const std::string& id : expansion.unspecified) options.unspecified.insert(id);
  return writeMolfile(*expansion.doc, expansion.atoms, options);
}

std::string smilesRecord(const model::DocumentPtr& doc, const model::IdList& atomIds) {
  model::LabelExpansion expansion = model::expandLabels(doc, atomIds);
  if (expansion.atoms.empty()) return {};
  RecordOptions options;
  options.unspecified = expansion.unspecified;
  // The drawing's own hydrogens, so that the SMILES says what is drawn (an
  // atom with a valence warning keeps its count instead of the library's).
  options.implicitHydrogens = true;
  return writeStructureRecord(*expansion.doc, expansion.atoms, options).text;
}

FragmentResult fragmentFromRecord(std::string_view record, double bondLength,
                                  std::string_view emptyMessage) {
  FragmentResult result;
  RecordReadResult read = readStructureRecord(record);
  if (!read.ok()) {
    result.error = read.error;
    return result;
  }
  if (read.value->fragment.atoms.empty()) {
    result.error = std::string(emptyMessage);
    return result;
  }
  result.note = layoutNote(*read.value);
  result.warning = read.value->undrawnBonds > 0 || read.value->undrawnCentres > 0;
  auto fragment = std::make_shared<const model::Fragment>(std::move(read.value->fragment));
  result.fragment = model::normalizeFragment(fragment, bondLength);
  return result;
}

namespace {

std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::string layoutNote(const RecordRead& read) {
  std::string out;
  if (read.flattened) out = "Laid out in 2-D from the file\u2019s 3-D coordinates";
  auto sentence = [&](const std::string& text) {
    if (!out.empty()) out += out.back() == '.' ? " " : ". ";
    out += text;
  };
  if (read.undrawnBonds > 0)
    sentence(counted(read.undrawnBonds, "double bond", "double bonds") +
             " could not be drawn with " + (read.undrawnBonds == 1 ? "its" : "their") +
             " geometry and " + (read.undrawnBonds == 1 ? "is" : "are") +
             " drawn the other way round.");
  if (read.undrawnCentres > 0)
    sentence(counted(read.undrawnCentres, "stereocentre", "stereocentres") +
             " could not be drawn with " + (read.undrawnCentres == 1 ? "its" : "their") +
             " configuration.");
  if (!read.notice.empty()) sentence(read.notice);
  return out;
}

std::string cleanUpNotice(const CleanUpResult& result) {
  if (result.molecules == 0 && result.unchanged == 0) return "Nothing to clean up.";
  std::string out;
  if (result.molecules > 0)
    out = "Cleaned up " + counted(result.molecules, "structure", "structures");
  if (result.unchanged == 0) return out;
  if (!out.empty()) out += ". ";
  if (result.unchanged == 1)
    out += std::string(result.molecules > 0 ? "1 structure" : "The structure") +
           " stays as drawn: no layout keeps all of its stereocentres and double-bond "
           "geometries.";
  else
    out += std::to_string(result.unchanged) +
           " structures stay as drawn: no layout keeps all of their stereocentres and "
           "double-bond geometries.";
  return out;
}

std::string quoteList(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += "\u201C" + names[i] + "\u201D";
  }
  return out;
}

std::string placeholderNote(const model::Document& doc, const model::IdList& atomIds) {
  model::LabelClasses classes = model::classifyLabels(doc, atomIds);
  if (classes.unread.empty()) return {};
  bool one = classes.unread.size() == 1;
  return ". " + quoteList(classes.unread) + (one ? " isn\u2019t a group" : " aren\u2019t groups") +
         " Quorix can read, so " + (one ? "it is" : "they are") + " written as a placeholder.";
}

}  // namespace quorix::interchange
