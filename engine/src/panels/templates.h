#pragma once

// The built-in templates: 115 common structures by name and SMILES in six
// groups, and the search over them. A template becomes a structure only when
// used (its SMILES is read through the page's parse cache).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::panels {

struct Template {
  std::string_view name;   // unique across the catalogue
  std::string_view smiles;
  // Search aliases in lower case. An alias is a phrase: "acetylsalicylic
  // acid" is one alias of two words, matched whole or by a word's start.
  std::vector<std::string_view> aka;
};

struct TemplateGroup {
  std::string_view id;
  std::string_view name;
  std::vector<Template> items;
};

const std::vector<TemplateGroup>& templateGroups();

/// The templates of every group, in group order.
const std::vector<const Template*>& templateCatalogue();

/// The template with that name, or null.
const Template* templateByName(std::string_view name);

struct TemplateMatch {
  const Template* item;
  double score;
};

/// Templates matching the query, best first (equal scores in catalogue
/// order), at most `limit`. Scores: name or an alias equal to the query 100;
/// name starting with it 80 − 0.1 × the name's length; an alias starting
/// with it, or a word of an alias starting with it, 60; name containing it
/// 40; an alias containing it (queries of 3 characters or more) 20.
std::vector<TemplateMatch> searchTemplates(std::string_view query, std::size_t limit = 12);

/// The groups as JSON: [{"id", "name", "items": [{"name", "smiles", "aka": [...]}]}].
std::string templateGroupsJson();

}  // namespace quorix::panels
