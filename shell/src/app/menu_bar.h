#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/events.h"
#include "services/window_control.h"

class QMenuBar;
class QWidget;

// The menu bar. Its own items carry the page's command identifiers and send
// them to the page as the event "menu"; nothing of a command runs here. The
// platform's standard items act in the shell. Shortcuts are shown as text
// only: a live accelerator would take the key before the page sees it (a
// Control+Z meant for a text field would also undo the drawing), so the page's
// key handler alone acts on keys, and the menu acts when it is clicked.
namespace quorix::shell {

enum class StandardItem {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  Cut,
  Copy,
  Paste,
  Minimize,
  Zoom,
  CloseWindow,
  FullScreen,
};

struct MenuEntry {
  enum class Kind { Command, Standard, Separator, Submenu };
  Kind kind = Kind::Separator;
  std::string title;        // as the menu shows it (a standard item: this platform's title)
  std::string id;           // a command's identifier
  std::string accelerator;  // "CmdOrCtrl+Shift+S"; empty for none
  StandardItem standard = StandardItem::About;
  std::vector<MenuEntry> items;  // a submenu's
};

struct Menu {
  std::string title;
  std::vector<MenuEntry> items;
};

/// The whole menu bar in order, every platform's standard items included.
const std::vector<Menu>& menuBarTable();

/// True when this platform has a counterpart of a standard item (Services,
/// Hide, Hide Others and Show All exist only on macOS).
bool onThisPlatform(StandardItem item);

/// The shortcut as the menu shows it here: "CmdOrCtrl+Shift+S" reads "Ctrl+Shift+S".
std::string shortcutText(std::string_view accelerator);

/// True for identifiers that go to the page: a "." that is neither the first
/// nor the last character. Standard items have none.
bool isPageCommand(std::string_view id);

/// Sends a chosen item's identifier to the page as the event "menu".
void forwardMenuEvent(bridge::EventSink& events, const std::string& id);

struct MenuActions {
  std::function<void(const std::string& id)> command;
  std::function<void(StandardItem item)> standard;
};

/// Builds the menu bar of this platform: standard items without a
/// counterpart here are left out, with the separators they leave doubled.
QMenuBar* buildMenuBar(const MenuActions& actions, QWidget* parent = nullptr);

/// What a standard item does in the shell; About shows `about`.
void runStandardItem(StandardItem item, services::WindowControl& window,
                     const std::function<void()>& about);

}  // namespace quorix::shell
