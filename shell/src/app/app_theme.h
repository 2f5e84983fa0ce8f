#pragma once

#include <QColor>
#include <QPalette>

#include "services/window_control.h"

// The native parts of the window (its menu bar, the drop-down menus, the file
// dialogs, the message boxes and the About box) in the colours of the page's
// theme. Menus and dialogs are windows of their own and do not inherit the
// main window's palette, so the theme is the whole application's palette.
namespace quorix::shell {

/// The page's theme colours as a palette for widgets: the window background,
/// the solid panel colour for fields and lists, the text colours and the accent
/// for highlighted items.
QPalette themePalette(services::Theme theme);

/// The palette of the dialogs and message boxes: on the solid panel colour of
/// the page's sheets, their fields and lists sunk to the window's ground, so
/// that a dialog stands apart from the window it opens over.
QPalette dialogPalette(services::Theme theme);

/// The theme a window of this background starts in, until the page says its own.
services::Theme themeForBackground(const QColor& background);

/// Gives the whole application the palette of `theme`, the window background
/// replaced by `windowBackground` when one is given, and makes sure that the
/// application's style draws with the palette (Fusion where the platform's
/// style paints its own colours). Open menus and dialogs change at once.
void applyTheme(services::Theme theme, const QColor& windowBackground = QColor());

}  // namespace quorix::shell
