/*
 * Turns the configured window settings into Qt window state in two steps: one prepares flags,
 * palette, size and place, the other shows the window and gives it focus. Size is settled before
 * place, because centring reads the window's current size. Neither function keeps state of its
 * own.
 */
#include "app/window_config.h"

#include <QColor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/app_theme.h"

namespace quorix::shell {

void applyWindowConfig(QWidget& window, const config::WindowConfig& config) {
  window.setWindowTitle(QString::fromStdString(config.title));

  Qt::WindowFlags flags = Qt::Window;
  if (!config.decorations) flags |= Qt::FramelessWindowHint;
  // CustomizeWindowHint switches off Qt's default title bar hints, so the title, the system menu
  // and each permitted button are named again. With only maximizable false, the minimise and close
  // buttons remain.
  if (!config.maximizable || !config.minimizable || !config.closable) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (config.minimizable) flags |= Qt::WindowMinimizeButtonHint;
    if (config.maximizable) flags |= Qt::WindowMaximizeButtonHint;
    if (config.closable) flags |= Qt::WindowCloseButtonHint;
  }
  if (config.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (config.alwaysOnBottom) flags |= Qt::WindowStaysOnBottomHint;
  window.setWindowFlags(flags);
  if (config.transparent) window.setAttribute(Qt::WA_TranslucentBackground);
  if (!config.focusable) window.setFocusPolicy(Qt::NoFocus);

  // The window's menu bar and the menus and dialogs, which are windows of
  // their own, take the application's palette: the theme of this background
  // until the page says which theme it shows.
  const config::Rgba& c = config.backgroundColor;
  const QColor background(c.red, c.green, c.blue, c.alpha);
  applyTheme(themeForBackground(background), background);
  window.setAutoFillBackground(true);

  window.resize(config.width, config.height);
  window.setMinimumSize(config.minWidth, config.minHeight);
  // A side without a limit gets Qt's own maximum: maxWidth 1200 alone gives 1200 by
  // QWIDGETSIZE_MAX.
  if (config.maxWidth || config.maxHeight)
    window.setMaximumSize(config.maxWidth.value_or(QWIDGETSIZE_MAX),
                          config.maxHeight.value_or(QWIDGETSIZE_MAX));
  // setFixedSize sets minimum and maximum alike, so it must follow the limits above to override
  // them.
  if (!config.resizable) window.setFixedSize(config.width, config.height);

  if (config.position) {
    window.move(static_cast<int>(config.position->x), static_cast<int>(config.position->y));
  } else if (config.center) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
      // On an available area of 1920 by 1040 at the origin, a 1200 by 800 window lands at 360,
      // 120.
      QRect frame(QPoint(0, 0), window.size());
      frame.moveCenter(screen->availableGeometry().center());
      window.move(frame.topLeft());
    }
  }
}

void showConfiguredWindow(QWidget& window, const config::WindowConfig& config) {
  if (!config.visible) return;
  if (config.fullscreen) {
    window.showFullScreen();
  } else if (config.maximized) {
    window.showMaximized();
  } else {
    window.show();
  }
  if (config.focus) {
    window.raise();
    window.activateWindow();
  }
}

}  // namespace quorix::shell
