#pragma once

#include "app_config.h"

class QWidget;

namespace quorix::shell {

/// Gives a top-level window the configured title, size limits, frame,
/// background and place (centred on its screen when asked), without showing it.
void applyWindowConfig(QWidget& window, const config::WindowConfig& config);

/// Shows the window as configured (normal, maximised or full screen).
void showConfiguredWindow(QWidget& window, const config::WindowConfig& config);

}  // namespace quorix::shell
