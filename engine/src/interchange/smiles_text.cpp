#include "interchange/smiles_text.h"

#include <string>

#include "base/text.h"

namespace quorix::interchange {

namespace {

bool inSmilesAlphabet(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("@+-[]()\\/%=#$:.~*").find(c) != std::string_view::npos;
}

}  // namespace

bool looksLikeSmiles(std::string_view text) {
  std::string trimmed = base::trimJs(text);
  // Every character of the alphabet is one byte and one UTF-16 unit.
  if (trimmed.empty() || trimmed.size() > kMaxSmilesLength) return false;
  for (char c : trimmed)
    if (!inSmilesAlphabet(c)) return false;
  return true;
}

}  // namespace quorix::interchange
