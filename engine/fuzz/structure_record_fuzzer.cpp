// Structure records from the cheminformatics worker: any text is read or
// refused; what is read has bonds only between atoms it holds, one per pair.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "interchange/structure_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::interchange;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RecordReadResult read = readStructureRecord(text);
  if (!read.ok()) return 0;
  const auto& f = read.value->fragment;
  if (read.value->maps.size() != f.atoms.size() || !(read.value->meanBondLength > 0)) std::abort();
  std::set<std::string> ids;
  for (const auto& a : f.atoms) ids.insert(a.id);
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& b : f.bonds) {
    if (!ids.count(b.a) || !ids.count(b.b) || b.a == b.b) std::abort();
    if (!pairs.insert({std::min(b.a, b.b), std::max(b.a, b.b)}).second) std::abort();
  }
  return 0;
}
