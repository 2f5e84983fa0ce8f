#pragma once

#include <QKeySequence>
#include <QList>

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
// platform's standard items act in the shell. The commands' shortcuts are
// shown as text only: a live accelerator would take the key before the page
// sees it (a Control+Z meant for a text field would also undo the drawing), so
// the page's key handler alone acts on them, and the menu acts when it is
// clicked. Quitting, closing the window and full screen, which the page has no
// keys for, take the platform's standard keys in the menu itself.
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

/// The platform's standard keys for a standard item that the shell acts on by
/// key (Quit, Close Window and Toggle Full Screen; on Linux Control+Q and
/// Control+W, and no full-screen key). The others have none: Cut, Copy and
/// Paste act in the web view on its own keys.
QList<QKeySequence> standardItemKeys(StandardItem item);

struct MenuActions {
  std::function<void(const std::string& id)> command;
  std::function<void(StandardItem item)> standard;
  /// The keys of the standard items; `standardItemKeys` when none is given.
  std::function<QList<QKeySequence>(StandardItem item)> keys;
};

/// Builds the menu bar of this platform: standard items without a
/// counterpart here are left out, with the separators they leave doubled. A
/// standard item listed twice (Close Window) is one action in both menus, so
/// that its key is not claimed twice.
QMenuBar* buildMenuBar(const MenuActions& actions, QWidget* parent = nullptr);

/// What a standard item does in the shell; About shows `about`.
void runStandardItem(StandardItem item, services::WindowControl& window,
                     const std::function<void()>& about);

}  // namespace quorix::shell
