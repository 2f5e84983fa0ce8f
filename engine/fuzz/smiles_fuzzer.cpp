// Reading a text as SMILES: any text is well formed or refused with a
// sentence, never a crash; the Kekulé graph of a well-formed one is a plain
// undirected graph over its own atoms.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/smiles_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::interchange;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SmilesCheck check = checkSmiles(text);
  if (!check.error.empty()) {
    if (!check.kekule.empty() || check.error.back() != '.') std::abort();
    return 0;
  }
  const int n = static_cast<int>(check.kekule.size());
  for (int a = 0; a < n; ++a) {
    for (int b : check.kekule[a]) {
      if (b < 0 || b >= n || b == a) std::abort();
      const auto& back = check.kekule[b];
      if (std::find(back.begin(), back.end(), a) == back.end()) std::abort();
    }
  }
  return 0;
}
