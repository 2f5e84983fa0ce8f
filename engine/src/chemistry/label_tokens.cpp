/*
 * Splits an atom label into display tokens and adds up its composition, keeping each answer by the
 * label's exact text. parseLabelFormula looks in the cache first; on a miss the charge is split
 * off, tokenize walks the rest from left to right, calling itself for parentheses, and the token
 * counts are summed. labelElement works on that same record. An unreadable piece fails the whole
 * label, while a piece of unknown composition only leaves the total unset and keeps the tokens.
 */
#include "chemistry/label_tokens.h"

#include <unordered_map>

#include "chemistry/elements.h"

namespace quorix::chemistry {
namespace {

// The check runs before an insert and uses >, so the cache can hold 2001 labels; the next new
// label empties it and is stored alone.
constexpr std::size_t kFormulaCacheLimit = 2000;

// The map is built on the first call and not changed afterwards, so the returned pointers stay
// valid. Its keys are views of the table's names, not copies. An unknown name gives nullptr, which
// optionalCounts turns into an unknown composition.
const ElementCounts* abbreviationCounts(std::string_view name) {
  static const std::unordered_map<std::string_view, ElementCounts> counts = [] {
    std::unordered_map<std::string_view, ElementCounts> map;
    for (const Abbreviation& a : abbreviations())
      map.emplace(a.name, *abbreviationElementCounts(a.name));
    return map;
  }();
  auto it = counts.find(name);
  return it == counts.end() ? nullptr : &it->second;
}

std::optional<ElementCounts> optionalCounts(const ElementCounts* counts) {
  if (counts == nullptr) return std::nullopt;
  return *counts;
}

// The order of the tests is part of the grammar: abbreviations come before elements, so "Pr" is
// read as the group. A nested call stops on its ")" and leaves next there for the caller; a ")" at
// top level, or the end of the text inside parentheses, makes the label unreadable.
std::optional<LabelTokenRead> tokenize(std::string_view text, std::size_t pos, bool nested,
                                       int depth) {
  std::vector<LabelToken> tokens;
  // Appends a token with the count written at `at`; false when unreadable.
  auto pushCounted = [&](LabelToken token, std::size_t at) -> bool {
    std::optional<FormulaCountRead> count = readFormulaCount(text, at);
    if (!count) return false;
    token.count = count->count;
    tokens.push_back(std::move(token));
    pos = count->next;
    return true;
  };
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ')') {
      if (nested) return LabelTokenRead{std::move(tokens), pos};
      return std::nullopt;
    }
    if (c == '(') {
      // depth is the number of parentheses already open, so this test bounds the recursion
      // whatever the label holds.
      if (depth >= kMaxLabelNesting) return std::nullopt;
      std::optional<LabelTokenRead> inner = tokenize(text, pos + 1, true, depth + 1);
      if (!inner) return std::nullopt;
      LabelToken token;
      // For "(CH3)2" the inner read ends at 4, so the text is the five characters from 0, "(CH3)",
      // and the count is read at 5. The composition below is that of one copy; the 2 stays in
      // token.count.
      token.text = std::string(text.substr(pos, inner->next + 1 - pos));
      token.counts = ElementCounts{};
      for (const LabelToken& t : inner->tokens) {
        if (!t.counts) {
          token.counts.reset();
          break;
        }
        addCounts(*token.counts, *t.counts, t.count);
      }
      if (!pushCounted(std::move(token), inner->next + 1)) return std::nullopt;
      continue;
    }
    if (std::size_t sign = detail::bondSignAt(text, pos)) {
      LabelToken token;
      // A sign other than "=" is drawn as ≡, written here in UTF-8. No count is read after a bond
      // sign, and its empty composition, unlike an unset one, lets the total still be known.
      token.text = c == '=' ? "=" : "\xE2\x89\xA1";
      token.counts = ElementCounts{};
      tokens.push_back(std::move(token));
      pos += sign;
      continue;
    }
    std::string prefixed = detail::prefixedNameAt(text, pos);
    if (!prefixed.empty()) {
      LabelToken token;
      token.text = std::string(text.substr(pos, 4));
      token.counts = optionalCounts(abbreviationCounts(prefixed));
      if (!pushCounted(std::move(token), pos + 4)) return std::nullopt;
      continue;
    }
    std::string_view abbreviation = detail::abbreviationAt(text, pos);
    if (!abbreviation.empty()) {
      LabelToken token;
      token.text = std::string(abbreviation);
      token.counts = optionalCounts(abbreviationCounts(abbreviation));
      if (!pushCounted(std::move(token), pos + abbreviation.size())) return std::nullopt;
      continue;
    }
    std::string_view generic = detail::genericAt(text, pos);
    if (!generic.empty()) {
      std::size_t end = pos + generic.size();
      while (std::size_t prime = detail::primeAt(text, end)) end += prime;
      // The count is read here and not through pushCounted because superCount depends on whether
      // digits were written.
      std::optional<FormulaCountRead> count = readFormulaCount(text, end);
      if (!count) return std::nullopt;
      LabelToken token;
      token.text = std::string(text.substr(pos, end - pos));
      token.count = count->count;
      // A leading numbered R (R1, R2) is a name, drawn with a superscript.
      token.superCount = count->had && !nested && tokens.empty() && generic == "R";
      tokens.push_back(std::move(token));
      pos = count->next;
      continue;
    }
    std::string_view element = detail::elementAt(text, pos);
    if (element.empty()) return std::nullopt;
    LabelToken token;
    token.text = std::string(element);
    token.counts = ElementCounts{{std::string(element), 1}};
    if (!pushCounted(std::move(token), pos + element.size())) return std::nullopt;
  }
  if (nested) return std::nullopt;
  return LabelTokenRead{std::move(tokens), pos};
}

std::shared_ptr<const LabelFormula> readLabelFormula(std::string_view label) {
  detail::SignedLabel signedLabel = detail::splitLabelCharge(label);
  if (signedLabel.text.empty()) return nullptr;
  std::optional<LabelTokenRead> read = tokenizeLabelFormula(signedLabel.text, 0, false);
  if (!read || read->tokens.empty()) return nullptr;
  auto formula = std::make_shared<LabelFormula>();
  formula->charge = signedLabel.charge;
  formula->counts = ElementCounts{};
  for (const LabelToken& token : read->tokens) {
    if (!token.counts) {
      formula->counts.reset();
      break;
    }
    addCounts(*formula->counts, *token.counts, token.superCount ? 1 : token.count);
  }
  formula->tokens = std::move(read->tokens);
  return formula;
}

std::unordered_map<std::string, std::shared_ptr<const LabelFormula>>& formulaCache() {
  static std::unordered_map<std::string, std::shared_ptr<const LabelFormula>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<const LabelFormula> parseLabelFormula(std::string_view label) {
  auto& cache = formulaCache();
  std::string key(label);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::shared_ptr<const LabelFormula> formula = readLabelFormula(label);
  if (cache.size() > kFormulaCacheLimit) cache.clear();
  // A null formula is stored too, so an unreadable label is not tokenized again while its entry
  // lasts. Clearing drops only the cache's share: callers still holding a record keep it.
  cache.emplace(std::move(key), formula);
  return formula;
}

std::optional<std::string> labelElement(std::string_view label) {
  std::shared_ptr<const LabelFormula> formula = parseLabelFormula(label);
  if (!formula || formula->charge != 0) return std::nullopt;
  std::vector<const LabelToken*> hydrogens;
  std::vector<const LabelToken*> others;
  for (const LabelToken& token : formula->tokens)
    (token.text == "H" && token.counts ? hydrogens : others).push_back(&token);
  // Tokens are counted here, not atoms: "NH2" has one other token and one hydrogen token, whose
  // count is not checked. "HOH" has two hydrogen tokens and gives nothing.
  if (others.size() == 1 && hydrogens.size() <= 1) {
    const LabelToken& token = *others.front();
    // Only an element token counts: an abbreviation whose name is also a
    // symbol ("Pr", "Ac", "Ts") is a group, not that element.
    bool elementToken = token.counts && token.counts->size() == 1 &&
                        token.counts->begin()->first == token.text &&
                        token.counts->begin()->second == 1;
    if (token.count == 1 && elementToken && isElement(token.text)) return token.text;
    return std::nullopt;
  }
  if (others.empty() && hydrogens.size() == 1 &&
      (hydrogens.front()->count == 1 || hydrogens.front()->count == 2))
    return std::string("H");
  return std::nullopt;
}

std::optional<LabelTokenRead> tokenizeLabelFormula(std::string_view text, std::size_t start,
                                                   bool nested) {
  if (start > text.size()) return std::nullopt;
  // A nested start lies inside a parenthesis the caller has opened, which already counts as one
  // level.
  return tokenize(text, start, nested, nested ? 1 : 0);
}

std::optional<FormulaCountRead> readFormulaCount(std::string_view text, std::size_t pos) {
  std::optional<CountRead> count = readCount(text, pos);
  if (!count) return std::nullopt;
  return FormulaCountRead{count->count, count->next, count->next != pos};
}

void addCounts(ElementCounts& total, const ElementCounts& counts, double multiplier) {
  // total[el] starts a new element at zero. Two copies of CH3 add 1 * 2 to C and 3 * 2 = 6 to H.
  for (const auto& [el, n] : counts) total[el] += n * multiplier;
}

std::size_t labelFormulaCacheSize() {
  return formulaCache().size();
}

void clearLabelFormulaCache() {
  formulaCache().clear();
}

}  // namespace quorix::chemistry
