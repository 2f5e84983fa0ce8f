/*
 * Applies window settings to real QWidgets that are never shown, then reads the outcome back
 * through Qt's getters. One case uses the main window's settings from the embedded configuration,
 * so its expected numbers must follow that configuration; the other fills in settings by hand.
 * Both need a QApplication to exist before a widget is constructed.
 */
#include "app/window_config.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quorix::shell {
namespace {

TEST(WindowConfig, MainWindowOpensCentredWithItsSizeAndLimits) {
  config::AppConfig appConfig = config::buildAppConfig(config::embeddedFiles());
  QWidget window;
  applyWindowConfig(window, appConfig.mainWindow());
  EXPECT_EQ(window.windowTitle(), "Quorix");
  EXPECT_EQ(window.size(), QSize(1440, 900));
  EXPECT_EQ(window.minimumSize(), QSize(980, 640));
  // QWIDGETSIZE_MAX is Qt's default maximum, so this means no upper limit.
  EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  // The colours are the application's (its menus and dialogs take them too),
  // which reach the widgets through the event loop.
  QCoreApplication::processEvents();
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(14, 14, 17));
  // The menu bar's text on that dark window is light enough to read.
  EXPECT_GT(window.palette().color(QPalette::WindowText).lightnessF(), 0.8);
  EXPECT_GT(window.palette().color(QPalette::ButtonText).lightnessF(), 0.8);
  // Available geometry leaves out space reserved by taskbars and docks.
  QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window.geometry().center(), screen.center());
  EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window.isVisible());

  // Qt clamps each dimension separately: 100 rises to 980 across and to 640 down.
  window.resize(100, 100);
  EXPECT_EQ(window.size(), QSize(980, 640)) << "cannot be made smaller than its minimum";
}

TEST(WindowConfig, FixedAndFramelessWindows) {
  config::WindowConfig c;
  c.title = "t";
  c.width = 500;
  c.height = 400;
  // A fixed size shows up below as equal minimum and maximum, both 500 by 400.
  c.resizable = false;
  c.decorations = false;
  c.alwaysOnTop = true;
  c.position = config::LogicalPoint{30, 40};
  QWidget window;
  applyWindowConfig(window, c);
  EXPECT_EQ(window.minimumSize(), QSize(500, 400));
  EXPECT_EQ(window.maximumSize(), QSize(500, 400));
  EXPECT_EQ(window.pos(), QPoint(30, 40));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
}  // namespace quorix::shell
