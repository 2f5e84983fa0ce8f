/*
 * Measures text at size 100 and scales the width linearly to the size asked for, either by a fixed
 * rule or from a cached source.
 */
#include "scene/text_measure.h"

#include "base/text.h"

namespace quorix::scene {

double fallbackWidthAt100(std::string_view text) {
  // "OH" is 2 units, so 120 here and 14.4 at size 12.
  return static_cast<double>(base::utf16Length(text)) * 100 * 0.6;
}

double FallbackTextMeasure::measure(std::string_view text, double size, bool, bool) {
  if (text.empty()) return 0;
  return fallbackWidthAt100(text) * size / kMeasureSize;
}

FallbackTextMeasure& fallbackTextMeasure() {
  static FallbackTextMeasure measure;
  return measure;
}

std::string measureFont(bool bold, bool italic) {
  std::string font;
  if (italic) font += "italic ";
  font += bold ? "700 " : "400 ";
  font += "100px ";
  font += kLabelFontFamily;
  return font;
}

namespace {

void appendKey(std::string& key, std::string_view text, bool bold, bool italic) {
  if (bold) key += 'b';
  if (italic) key += 'i';
  // The bar keeps style flags apart from the text: bold "x" is "b|x", plain "bx" is "|bx".
  key += '|';
  key += text;
}

}  // namespace

std::string textWidthKey(std::string_view text, bool bold, bool italic) {
  std::string key;
  key.reserve(text.size() + 3);
  appendKey(key, text, bold, italic);
  return key;
}

double CachedTextMeasure::measure(std::string_view text, double size, bool bold, bool italic) {
  if (text.empty()) return 0;
  // The size is not in the key, because the cached width is the one at 100 px.
  key_.clear();
  appendKey(key_, text, bold, italic);
  double width;
  auto it = cache_.find(key_);
  if (it != cache_.end()) {
    width = it->second;
  } else {
    width = source_ ? source_(text, bold, italic) : fallbackWidthAt100(text);
    // Tested before the insert, so the cache can reach 5,001 entries.
    if (cache_.size() > kTextWidthCacheLimit) cache_.clear();
    cache_.emplace(key_, width);
  }
  return width * size / kMeasureSize;
}

}  // namespace quorix::scene
