/*
 * Maps editor enums to text and back, and names state fields; each parser accepts only the exact,
 * case-sensitive spellings its toText counterpart returns and gives nullopt for anything else.
 */
#include "editor/app_state.h"

#include <array>

namespace quorix::editor {
namespace {

// Must stay in the order of Tool's enumerators, because both directions use the position as the
// enum value: Tool::Bond is 2, so it reads "bond" here.
constexpr std::array<std::string_view, 12> kToolNames{"select", "hand",    "bond",    "atom",
                                                      "chain",  "ring",    "charge",  "eraser",
                                                      "arrow",  "bracket", "orbital", "text"};

// Expands the same list as Field, so positions agree; the member spelling is taken, so
// Field::ToolField gives "tool".
constexpr std::array<std::string_view, kFieldCount> kFieldNames{
#define QUORIX_FIELD_NAME(Name, member, Type) #member,
    QUORIX_APP_STATE_FIELDS(QUORIX_FIELD_NAME)
#undef QUORIX_FIELD_NAME
};

}  // namespace

std::string_view toText(Tool tool) {
  return kToolNames[static_cast<std::size_t>(tool)];
}

std::optional<Tool> parseTool(std::string_view text) {
  for (std::size_t i = 0; i < kToolNames.size(); ++i)
    if (kToolNames[i] == text) return static_cast<Tool>(i);
  return std::nullopt;
}

std::string_view toText(SelectMode mode) {
  return mode == SelectMode::Marquee ? "marquee" : "lasso";
}

std::optional<SelectMode> parseSelectMode(std::string_view text) {
  if (text == "marquee") return SelectMode::Marquee;
  if (text == "lasso") return SelectMode::Lasso;
  return std::nullopt;
}

std::string_view toText(Theme theme) {
  return theme == Theme::Dark ? "dark" : "light";
}

std::optional<Theme> parseTheme(std::string_view text) {
  if (text == "dark") return Theme::Dark;
  if (text == "light") return Theme::Light;
  return std::nullopt;
}

std::string_view toText(Tone tone) {
  return tone == Tone::Info ? "info" : "error";
}

std::string_view toText(HitKind kind) {
  switch (kind) {
    case HitKind::Atom:
      return "atom";
    case HitKind::Bond:
      return "bond";
    // HitKind::Object lands here.
    default:
      return "object";
  }
}

// The field must be a real one: Field::Count equals the table's size, one past its last entry.
std::string_view fieldName(Field field) {
  return kFieldNames[static_cast<std::size_t>(field)];
}

}  // namespace quorix::editor
