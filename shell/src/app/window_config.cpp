#include "app/window_config.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace quorix::shell {

void applyWindowConfig(QWidget& window, const config::WindowConfig& config) {
  window.setWindowTitle(QString::fromStdString(config.title));

  Qt::WindowFlags flags = Qt::Window;
  if (!config.decorations) flags |= Qt::FramelessWindowHint;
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

  const config::Rgba& c = config.backgroundColor;
  QColor background(c.red, c.green, c.blue, c.alpha);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, background);
  // The menu bar and its menus take the window's colours: on a dark window
  // their text must be light to be read at all.
  if (background.lightnessF() < 0.5) {
    const QColor text(0xED, 0xED, 0xF2);
    const QColor faint(0x6C, 0x6C, 0x79);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Button, background.lighter(140));
    palette.setColor(QPalette::Base, background.lighter(130));
    palette.setColor(QPalette::Highlight, QColor(0xFF, 0x4F, 0xA3));
    palette.setColor(QPalette::HighlightedText, QColor(0x26, 0x00, 0x0F));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faint);
    palette.setColor(QPalette::Disabled, QPalette::Text, faint);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, faint);
  }
  window.setPalette(palette);
  window.setAutoFillBackground(true);

  window.resize(config.width, config.height);
  window.setMinimumSize(config.minWidth, config.minHeight);
  if (config.maxWidth || config.maxHeight)
    window.setMaximumSize(config.maxWidth.value_or(QWIDGETSIZE_MAX),
                          config.maxHeight.value_or(QWIDGETSIZE_MAX));
  if (!config.resizable) window.setFixedSize(config.width, config.height);

  if (config.position) {
    window.move(static_cast<int>(config.position->x), static_cast<int>(config.position->y));
  } else if (config.center) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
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
