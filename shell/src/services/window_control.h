#pragma once

#include <string>

// What the services and the menu do to the application's window.
namespace quorix::services {

enum class EditAction { Cut, Copy, Paste };

/// The page's colour theme, which the window's native parts follow.
enum class Theme { Dark, Light };

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual void setTitle(const std::string& title) = 0;
  /// Draws the menus, dialogs and message boxes in the page's theme.
  virtual void setTheme(Theme theme) = 0;
  /// Brings the window to the front (restored when minimised).
  virtual void raise() = 0;
  /// Asks the window to close; the close gate still decides.
  virtual void close() = 0;
  virtual void minimize() = 0;
  virtual void toggleMaximized() = 0;
  virtual void toggleFullScreen() = 0;
  /// The web view's own editing action (on a focused text field or the page).
  virtual void edit(EditAction action) = 0;
};

}  // namespace quorix::services
