#pragma once

// Text widths in the one label font. The page measures with a canvas; native
// builds, the tests and the desktop shell use the fallback width, which any
// test number can be checked against by hand: 0.6 of the size per UTF-16 unit.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorix::scene {

/// The font list of labels, text objects and exported figures.
inline constexpr std::string_view kLabelFontFamily =
    "'Helvetica Neue', Helvetica, Arial, sans-serif";

/// Texts are measured at this size; widths scale linearly with the size.
inline constexpr double kMeasureSize = 100;

/// The measured width cache is emptied whole once it holds more than this.
inline constexpr std::size_t kTextWidthCacheLimit = 5000;

/// Width of a text in the label font.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  /// Width of `text` at font size `size`, in the units of `size`; 0 for an empty text.
  virtual double measure(std::string_view text, double size, bool bold, bool italic) = 0;
};

/// The width of a text at 100 px without a measuring context: its UTF-16
/// length times 100 times 0.6.
double fallbackWidthAt100(std::string_view text);

/// The measure used without a page: `fallbackWidthAt100` scaled to the size.
class FallbackTextMeasure final : public TextMeasure {
 public:
  double measure(std::string_view text, double size, bool bold, bool italic) override;
};

/// The shared fallback measure (it keeps no state).
FallbackTextMeasure& fallbackTextMeasure();

/// The CSS font text a measuring context is set to: "italic " when italic,
/// "700 " or "400 ", then "100px " and the label font family.
std::string measureFont(bool bold, bool italic);

/// The cache key of a measured width: "b" when bold, "i" when italic, "|", the text.
std::string textWidthKey(std::string_view text, bool bold, bool italic);

/// A measure backed by a slow source of widths at 100 px (the page's canvas
/// set to `measureFont`), with the width cache in front of it. The cache is
/// emptied whole when a new width arrives while it holds more than 5,000
/// entries. Not thread-safe: one per page thread.
class CachedTextMeasure final : public TextMeasure {
 public:
  using Source = std::function<double(std::string_view text, bool bold, bool italic)>;
  explicit CachedTextMeasure(Source source) : source_(std::move(source)) {}

  double measure(std::string_view text, double size, bool bold, bool italic) override;

  std::size_t cacheSize() const { return cache_.size(); }
  void clear() { cache_.clear(); }

 private:
  Source source_;
  std::unordered_map<std::string, double> cache_;
  std::string key_;  // reused for lookups
};

}  // namespace quorix::scene
