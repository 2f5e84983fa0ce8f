// The engine reads bottom-up as one stack: base; chemistry and the update
// client's decisions; the model; scene, interchange, figures and documents;
// the editor's core; the panels and the commands; the facade the page binds
// (the WebAssembly bindings sit on top of it, outside src/). A folder includes
// only the folders of its own rank and those below, never one above: once two
// folders include each other, neither can be read, tested or changed alone.
// The check reads the include lines of every source file under src/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorix {
namespace {

namespace fs = std::filesystem;

// Bottom first; the folders of one rank may include each other. "" is the
// top of src/ (the engine's version), which includes nothing of the engine.
const std::vector<std::vector<std::string>> kRanks = {
    {"", "base"},
    {"chemistry", "update"},
    {"model"},
    {"scene", "interchange", "figures", "documents"},
    {"editor"},
    {"panels", "commands"},
    {"facade"},
};

std::optional<std::size_t> rankOf(const std::string& folder) {
  for (std::size_t rank = 0; rank < kRanks.size(); ++rank) {
    const std::vector<std::string>& folders = kRanks[rank];
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return rank;
  }
  return std::nullopt;
}

// The folder of src/ that an include line names ("model" for
// `#include "model/ids.h"`); a quoted name without a folder is the including
// file's own (`from`). Nothing for a system header or a line that is no include.
std::optional<std::string> includedFolder(const std::string& line, const std::string& from) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  std::size_t end = line.find('"', at + 1);
  if (end == std::string::npos) return std::nullopt;
  std::string path = line.substr(at + 1, end - at - 1);
  std::size_t slash = path.find('/');
  if (slash == std::string::npos) return from;
  return path.substr(0, slash);
}

struct Include {
  std::string file;  // relative to src/
  int line = 0;
  std::string from;  // the including file's folder
  std::string to;    // the included file's folder
};

// Every include of one folder by another, in the sources under `root`.
std::vector<Include> crossIncludes(const fs::path& root) {
  std::vector<Include> out;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    fs::path relative = entry.path().lexically_relative(root);
    std::string from = relative.has_parent_path() ? relative.begin()->string() : "";
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      std::optional<std::string> to = includedFolder(text, from);
      if (to && *to != from) out.push_back({relative.generic_string(), number, from, *to});
    }
  }
  std::sort(out.begin(), out.end(), [](const Include& a, const Include& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return out;
}

std::string where(const Include& include) {
  return include.file + ":" + std::to_string(include.line) + " includes " + include.to + "/";
}

TEST(Layering, IncludeLines) {
  struct Case {
    const char* name;
    std::string line;
    std::optional<std::string> folder;
  } cases[] = {
      {"a folder's header", "#include \"model/ids.h\"", "model"},
      {"spaces around the directive", "  #  include  \"scene/svg.h\"", "scene"},
      {"a file of the own folder", "#include \"overloaded.h\"", "editor"},
      {"a system header", "#include <string>", std::nullopt},
      {"a comment naming an include", "// #include \"facade/editor.h\"", std::nullopt},
      {"another directive", "#pragma once", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(includedFolder(c.line, "editor"), c.folder) << c.name;
}

// Guards the check below against passing on nothing read: each folder of the
// stack is there, and includes that the stack allows are seen.
TEST(Layering, TheScanSeesEveryFolderAndItsIncludes) {
  const fs::path root = QUORIX_ENGINE_SOURCE_DIR;
  for (const std::vector<std::string>& rank : kRanks)
    for (const std::string& folder : rank)
      if (!folder.empty()) EXPECT_TRUE(fs::is_directory(root / folder)) << folder;

  std::set<std::pair<std::string, std::string>> seen;
  for (const Include& include : crossIncludes(root)) seen.insert({include.from, include.to});
  const std::pair<std::string, std::string> expected[] = {
      {"chemistry", "base"}, {"model", "chemistry"}, {"scene", "model"},
      {"editor", "scene"},   {"panels", "editor"},   {"commands", "editor"},
      {"facade", "panels"},  {"facade", "commands"}, {"facade", "editor"},
  };
  for (const auto& [from, to] : expected)
    EXPECT_TRUE(seen.count({from, to})) << from << " is seen to include " << to;
}

TEST(Layering, NoFolderIncludesAFolderAboveIt) {
  const fs::path root = QUORIX_ENGINE_SOURCE_DIR;
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    if (entry.is_directory())
      EXPECT_TRUE(rankOf(entry.path().filename().string()))
          << entry.path().filename().string() << "/ has no place in the stack";
  }
  for (const Include& include : crossIncludes(root)) {
    std::optional<std::size_t> from = rankOf(include.from);
    std::optional<std::size_t> to = rankOf(include.to);
    if (!from) continue;  // reported above
    EXPECT_TRUE(to) << where(include) << ", which is no folder of the stack";
    if (to) EXPECT_LE(*to, *from) << where(include) << ", which lies above " << include.from << "/";
  }
}

}  // namespace
}  // namespace quorix
