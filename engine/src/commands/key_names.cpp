#include "commands/key_names.h"

#include <utility>

#include "base/text.h"

namespace quorix::commands {
namespace {

struct Modifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;

  bool any() const { return ctrl || alt || shift; }

  // True when `cp` is a modifier glyph, which it then adds.
  bool take(char32_t cp) {
    switch (cp) {
      case U'\u2318':  // ⌘
      case U'\u2303':  // ⌃
        ctrl = true;
        return true;
      case U'\u2325':  // ⌥
        alt = true;
        return true;
      case U'\u21E7':  // ⇧
        shift = true;
        return true;
      default:
        return false;
    }
  }

  // "Ctrl+Alt", or with a key after them "Ctrl+Alt+".
  void write(std::string& out, bool beforeKey) const {
    const std::pair<bool, std::string_view> names[] = {
        {ctrl, "Ctrl"}, {alt, "Alt"}, {shift, "Shift"}};
    bool first = true;
    for (const auto& [held, name] : names) {
      if (!held) continue;
      if (!first) out += '+';
      out += name;
      first = false;
    }
    if (beforeKey) out += '+';
  }
};

void writeKey(std::string& out, char32_t cp) {
  if (cp == U'\u232B')  // ⌫
    out += "Backspace";
  else if (cp == U'\u21B5')  // ↵
    out += "Enter";
  else
    base::appendUtf8(out, cp);
}

// `macText` without the shortcuts that do not reach the page in `host`. The
// text's words are separated by runs of spaces; a dropped word takes the run
// before it, or, first in the text, the run after it.
std::string reachableText(std::string_view macText, Host host) {
  std::string out;
  std::size_t pos = 0;
  bool dropFollowingSpaces = false;
  while (pos < macText.size()) {
    std::size_t wordStart = macText.find_first_not_of(' ', pos);
    if (wordStart == std::string_view::npos) {
      if (!dropFollowingSpaces) out += macText.substr(pos);
      break;
    }
    std::size_t wordEnd = macText.find(' ', wordStart);
    if (wordEnd == std::string_view::npos) wordEnd = macText.size();
    std::string_view spaces = macText.substr(pos, wordStart - pos);
    std::string_view word = macText.substr(wordStart, wordEnd - wordStart);
    if (shortcutReachesPage(word, host)) {
      if (!dropFollowingSpaces) out += spaces;
      out += word;
      dropFollowingSpaces = false;
    } else if (out.empty()) {
      dropFollowingSpaces = true;
    }
    pos = wordEnd;
  }
  return out;
}

std::string namedKeys(std::string_view macText, Keyboard keyboard) {
  if (keyboard == Keyboard::Mac) return std::string(macText);
  std::string out;
  Modifiers held;
  std::size_t pos = 0;
  while (pos < macText.size()) {
    char32_t cp = base::decodeUtf8(macText, pos);
    if (held.take(cp)) continue;
    if (held.any()) {
      bool key = cp != U' ';
      held.write(out, key);
      held = {};
      if (key) {
        writeKey(out, cp);
        continue;
      }
    }
    writeKey(out, cp);
  }
  if (held.any()) held.write(out, false);
  return out;
}

}  // namespace

std::string keyText(std::string_view macText, Keyboard keyboard, Host host) {
  if (host == Host::Desktop) return namedKeys(macText, keyboard);
  return namedKeys(reachableText(macText, host), keyboard);
}

}  // namespace quorix::commands
