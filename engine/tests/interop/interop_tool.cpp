// interop_tool: the engine's file formats on the command line, for the checks
// against other programs in check_interop.py.
//
//   interop_tool write-molfile NAME   < document file  > Molfile
//   interop_tool read-molfile         < Molfile        > JSON of the records read
//   interop_tool embed-png DOC PPU    < PNG            > PNG with the document
//   interop_tool embed-svg DOC        < SVG            > SVG with the document
//   interop_tool extract              < any file       > the embedded document
//   interop_tool hydrogens MODE       < document file or Molfile > Molfile after
//                                       MODE none, show, hide or show-hide of every atom's hydrogens;
//                                       several records separated by "$$$$" lines likewise
//   interop_tool hydrogen-notices MODE < the same  > for each record, a line with the JSON
//                                       list of the commands' notices (show's, then hide's)
//
// Exit status 1 with the message on standard error when the engine refuses.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/number_text.h"
#include "documents/document_file.h"
#include "figures/embedded_document.h"
#include "figures/zlib_inflater.h"
#include "interchange/molfile.h"
#include "interchange/molfile_import.h"
#include "model/hydrogen_edits.h"
#include "model/fragments.h"

namespace {

using quorix::base::Json;

std::string readAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return readAll(in);
}

int fail(const std::string& message) {
  std::cerr << message << "\n";
  return 1;
}

int writeMolfile(const char* name) {
  auto read = quorix::documents::parseDocumentFile(readAll(std::cin));
  if (!read.ok()) return fail(read.error);
  quorix::interchange::MolfileOptions options;
  options.name = name;
  auto written = quorix::interchange::writeMolfile(*read.document, options);
  if (!written.ok()) return fail(written.error);
  std::cout << written.value->text;
  return 0;
}

int readMolfile() {
  auto read = quorix::interchange::readMolfile(readAll(std::cin));
  if (!read.ok()) return fail(read.error);
  Json out = Json::object();
  out.add("name", read.value->name);
  out.add("aromatic", read.value->aromatic);
  Json& atoms = out.add("atoms", Json::array());
  for (const auto& a : read.value->fragment.atoms) {
    Json& atom = atoms.push(Json::object());
    atom.add("id", a.id);
    atom.add("x", a.x);
    atom.add("y", a.y);
    atom.add("el", a.el);
    atom.add("charge", a.charge);
    if (a.isotope) atom.add("isotope", *a.isotope);
    if (a.radical) atom.add("radical", *a.radical);
    if (a.label) atom.add("label", *a.label);
  }
  Json& bonds = out.add("bonds", Json::array());
  for (const auto& b : read.value->fragment.bonds) {
    Json& bond = bonds.push(Json::object());
    bond.add("a", b.a);
    bond.add("b", b.b);
    bond.add("order", b.order);
    bond.add("stereo", std::string(quorix::model::toText(b.stereo)));
  }
  std::cout << quorix::base::stringifyJson(out) << "\n";
  return 0;
}

int embedPng(const char* docPath, const char* ppu) {
  quorix::figures::PngEmbedOptions options;
  options.document = readFile(docPath);
  options.pixelsPerUnit = quorix::base::parseFloatJs(ppu);
  std::cout << quorix::figures::embedInPng(readAll(std::cin), options);
  return 0;
}

int embedSvg(const char* docPath) {
  std::cout << quorix::figures::embedInSvg(readAll(std::cin), readFile(docPath));
  return 0;
}

int extract() {
  quorix::figures::ZlibInflater zlib;
  auto found = quorix::figures::findEmbeddedDocument(readAll(std::cin), &zlib);
  if (!found) return fail("no embedded document");
  std::cout << *found;
  return 0;
}

// The explicit-hydrogen commands with nothing selected, on a drawing or on a
// Molfile opened as the editor opens one: the Molfile after them, or an
// error. Empty when the text is refused. The commands' notices go to
// `notices`.
std::string withHydrogens(const std::string& mode, const std::string& text,
                          std::vector<std::string>* notices = nullptr) {
  quorix::model::DocumentPtr doc;
  if (quorix::interchange::looksLikeMolfile(text)) {
    auto imported = quorix::interchange::importMolfile(text, 40);
    if (!imported.ok()) return {};
    doc = quorix::model::insertFragment(quorix::model::newDocument(), *imported.value->fragment,
                                        {0, 0})
              .doc;
  } else {
    auto read = quorix::documents::parseDocumentFile(text);
    if (!read.ok()) return {};
    doc = read.document;
  }
  auto allAtoms = [](const quorix::model::Document& d) {
    quorix::model::IdList ids;
    for (const auto& atom : d.atoms) ids.push_back(atom->id);
    return ids;
  };
  if (mode == "show" || mode == "show-hide") {
    quorix::model::HydrogensShown shown = quorix::model::showHydrogens(doc, allAtoms(*doc));
    if (notices) notices->push_back(quorix::model::showHydrogensNotice(shown));
    doc = shown.doc;
  }
  if (mode == "hide" || mode == "show-hide") {
    quorix::model::HydrogensHidden hidden = quorix::model::hideHydrogens(doc, allAtoms(*doc));
    if (notices) notices->push_back(quorix::model::hideHydrogensNotice(hidden));
    doc = hidden.doc;
  }
  auto written = quorix::interchange::writeMolfile(*doc, quorix::interchange::MolfileOptions{});
  return written.ok() ? written.value->text : std::string();
}

// The records of an SD file's text (none for a lone record).
std::vector<std::string> sdRecords(const std::string& text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("$$$$\n", start);
    if (end == std::string::npos) break;
    records.push_back(text.substr(start, end - start));
    start = end + 5;
  }
  return records;
}

bool knownMode(const std::string& mode) {
  return mode == "none" || mode == "show" || mode == "hide" || mode == "show-hide";
}

// Records separated by "$$$$" lines, as in an SD file, answered in the same
// form (an empty record for a refused one); a lone record is answered alone.
int hydrogens(const std::string& mode) {
  if (!knownMode(mode)) return fail("unknown mode " + mode);
  std::string text = readAll(std::cin);
  std::vector<std::string> records = sdRecords(text);
  if (records.empty()) {
    std::string out = withHydrogens(mode, text);
    if (out.empty()) return fail("refused");
    std::cout << out;
    return 0;
  }
  for (const std::string& record : records) std::cout << withHydrogens(mode, record) << "$$$$\n";
  return 0;
}

// The notices of the commands on each record, a JSON list per line.
int hydrogenNotices(const std::string& mode) {
  if (!knownMode(mode)) return fail("unknown mode " + mode);
  std::string text = readAll(std::cin);
  std::vector<std::string> records = sdRecords(text);
  if (records.empty()) records.push_back(text);
  for (const std::string& record : records) {
    std::vector<std::string> notices;
    withHydrogens(mode, record, &notices);
    Json list = Json::array();
    for (const std::string& notice : notices) list.push(notice);
    std::cout << quorix::base::stringifyJson(list) << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "write-molfile" && argc == 3) return writeMolfile(argv[2]);
  if (verb == "read-molfile" && argc == 2) return readMolfile();
  if (verb == "embed-png" && argc == 4) return embedPng(argv[2], argv[3]);
  if (verb == "embed-svg" && argc == 3) return embedSvg(argv[2]);
  if (verb == "extract" && argc == 2) return extract();
  if (verb == "hydrogens" && argc == 3) return hydrogens(argv[2]);
  if (verb == "hydrogen-notices" && argc == 3) return hydrogenNotices(argv[2]);
  return fail(
      "usage: interop_tool write-molfile NAME | read-molfile | embed-png DOC PPU | "
      "embed-svg DOC | extract | hydrogens none|show|hide|show-hide | "
      "hydrogen-notices show|hide|show-hide");
}
