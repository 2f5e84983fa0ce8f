#pragma once

// The application state: everything the editor shows and edits. Views watch
// single fields; every field has its own revision in the store, bumped only
// when the field's value changed (documents and selections by identity).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/geometry.h"

namespace quorix::editor {

using model::DocumentPtr;
using model::FragmentPtr;
using model::Point;
using model::Rect;
using model::SelectionPtr;

enum class Tool {
  Select,
  Hand,
  Bond,
  Atom,
  Chain,
  Ring,
  Charge,
  Eraser,
  Arrow,
  Bracket,
  Orbital,
  Text
};
std::string_view toText(Tool tool);
std::optional<Tool> parseTool(std::string_view text);

enum class SelectMode { Marquee, Lasso };
std::string_view toText(SelectMode mode);
std::optional<SelectMode> parseSelectMode(std::string_view text);

enum class Theme { Dark, Light };
std::string_view toText(Theme theme);
/// "dark" or "light" exactly; anything else is no theme.
std::optional<Theme> parseTheme(std::string_view text);

enum class Tone { Info, Error };
std::string_view toText(Tone tone);

struct BondOption {
  int order = 1;
  model::BondStereo stereo = model::BondStereo::None;
  bool operator==(const BondOption&) const = default;
};

struct ToolOptions {
  SelectMode selectMode = SelectMode::Marquee;
  BondOption bond;
  int ringSize = 6;
  bool ringAromatic = true;
  std::string element = "N";
  int chargeDelta = 1;
  model::ArrowKind arrowKind = model::ArrowKind::Forward;
  model::BracketStyle bracketStyle = model::BracketStyle::Square;
  model::OrbitalKind orbitalKind = model::OrbitalKind::P;
  model::OrbitalFill orbitalFill = model::OrbitalFill::Shaded;
  bool operator==(const ToolOptions&) const = default;
};

/// Document to screen: a point p is drawn at (p.x * zoom + x, p.y * zoom + y).
struct View {
  double x = 0;
  double y = 0;
  double zoom = 1;
  bool operator==(const View&) const = default;
};

/// The canvas element's size in screen pixels.
struct Viewport {
  double w = 1200;
  double h = 800;
  bool operator==(const Viewport&) const = default;
};

struct HistoryEntry {
  DocumentPtr doc;
  SelectionPtr selection;
  bool operator==(const HistoryEntry&) const = default;  // by identity
};

enum class HitKind { Atom, Bond, Object };
std::string_view toText(HitKind kind);

/// One item under a point.
struct HitResult {
  HitKind kind = HitKind::Atom;
  std::string id;
  bool operator==(const HitResult&) const = default;
};

/// A short measurement shown beside the pointer; `at` is a screen point.
struct Badge {
  std::string text;
  Point at;
  bool operator==(const Badge&) const = default;
};

/// The open inline editor: an atom label (with the text it opened with) or a
/// text object (`isNew` when this edit created it).
struct EditingState {
  enum class Kind { Atom, Text };
  Kind kind = Kind::Atom;
  std::string id;
  std::string initial;
  bool isNew = false;
  bool operator==(const EditingState&) const = default;
};

/// A fragment waiting to be dropped on the canvas.
struct Placing {
  FragmentPtr fragment;
  std::string name;
  bool operator==(const Placing&) const = default;  // fragment by identity
};

struct Toast {
  std::int64_t id = 0;
  std::string text;
  Tone tone = Tone::Info;
  bool operator==(const Toast&) const = default;
};

/// Every field of the state, in one list: the field enumeration, the
/// revision table and the change detection all come from it.
#define QUORIX_APP_STATE_FIELDS(X)                    \
  X(Doc, doc, DocumentPtr)                            \
  X(Selection, selection, SelectionPtr)               \
  X(Past, past, std::vector<HistoryEntry>)            \
  X(Future, future, std::vector<HistoryEntry>)        \
  X(Gesture, gesture, std::optional<HistoryEntry>)    \
  X(SavedDoc, savedDoc, DocumentPtr)                  \
  X(FilePath, filePath, std::optional<std::string>)   \
  X(FileName, fileName, std::string)                  \
  X(ToolField, tool, Tool)                            \
  X(Options, options, ToolOptions)                    \
  X(ViewField, view, View)                            \
  X(ViewportField, viewport, Viewport)                \
  X(Hover, hover, std::optional<HitResult>)           \
  X(Ghost, ghost, DocumentPtr)                        \
  X(Marquee, marquee, std::optional<Rect>)            \
  X(Lasso, lasso, std::optional<std::vector<Point>>)  \
  X(MergeHints, mergeHints, std::vector<std::string>) \
  X(PlacingField, placing, std::optional<Placing>)    \
  X(Editing, editing, std::optional<EditingState>)    \
  X(BadgeField, badge, std::optional<Badge>)          \
  X(ThemeField, theme, Theme)                         \
  X(LeftOpen, leftOpen, bool)                         \
  X(RightOpen, rightOpen, bool)                       \
  X(LeftTab, leftTab, std::string)                    \
  X(PaletteOpen, paletteOpen, bool)                   \
  X(ShortcutsOpen, shortcutsOpen, bool)               \
  X(ToastField, toast, std::optional<Toast>)

struct AppState {
  DocumentPtr doc;
  SelectionPtr selection;
  std::vector<HistoryEntry> past;    // oldest first, at most 300
  std::vector<HistoryEntry> future;  // the next redo last
  std::optional<HistoryEntry> gesture;
  DocumentPtr savedDoc;
  std::optional<std::string> filePath;
  std::string fileName = "Untitled";
  Tool tool = Tool::Bond;
  ToolOptions options;
  View view;
  Viewport viewport;
  std::optional<HitResult> hover;
  DocumentPtr ghost;
  std::optional<Rect> marquee;
  std::optional<std::vector<Point>> lasso;
  std::vector<std::string> mergeHints;
  std::optional<Placing> placing;
  std::optional<EditingState> editing;
  std::optional<Badge> badge;
  Theme theme = Theme::Dark;
  bool leftOpen = true;
  bool rightOpen = true;
  std::string leftTab = "layers";
  bool paletteOpen = false;
  bool shortcutsOpen = false;
  std::optional<Toast> toast;
};

enum class Field {
#define QUORIX_FIELD_ENUM(Name, member, Type) Name,
  QUORIX_APP_STATE_FIELDS(QUORIX_FIELD_ENUM)
#undef QUORIX_FIELD_ENUM
      Count
};
inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(Field::Count);

/// The field's name as the page knows it ("doc", "selection", ...).
std::string_view fieldName(Field field);

}  // namespace quorix::editor
