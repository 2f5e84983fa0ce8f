/*
 * Checks the colours of the native widgets, first as palette values and then on live windows. The
 * live test opens a menu, a message box and a file dialog over a configured main window, reads
 * their palettes with isDark() and isLight(), and switches the theme through WindowLink while they
 * stay open. The theme carries over from one step to the next, so the order of the steps matters.
 * It needs a QApplication on a platform that can expose windows.
 */
#include "app/app_theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <string>
#include <vector>

#include "app/app_window.h"
#include "app/menu_bar.h"
#include "app/window_config.h"
#include "app_config.h"
#include "services/qt_dialogs.h"

namespace quorix::shell {
namespace {

using services::Theme;

TEST(ThemePalette, HoldsThePagesColours) {
  // Colours are written as QColor::name() gives them, in lower case and without alpha. The
  // Inactive row repeats the Active highlight: a selection keeps its colour when its window loses
  // the focus.
  struct Case {
    Theme theme;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    const char* colour;
  } cases[] = {
      {Theme::Dark, QPalette::Active, QPalette::Window, "#0d0d10"},
      {Theme::Dark, QPalette::Active, QPalette::WindowText, "#ededf2"},
      {Theme::Dark, QPalette::Active, QPalette::Base, "#18181d"},
      {Theme::Dark, QPalette::Active, QPalette::Text, "#ededf2"},
      {Theme::Dark, QPalette::Active, QPalette::Highlight, "#ff4fa3"},
      {Theme::Dark, QPalette::Active, QPalette::HighlightedText, "#26000f"},
      {Theme::Dark, QPalette::Inactive, QPalette::Highlight, "#ff4fa3"},
      {Theme::Dark, QPalette::Active, QPalette::PlaceholderText, "#6c6c79"},
      {Theme::Dark, QPalette::Disabled, QPalette::Text, "#6c6c79"},
      {Theme::Dark, QPalette::Active, QPalette::ToolTipBase, "#18181d"},
      {Theme::Light, QPalette::Active, QPalette::Window, "#f6f5f2"},
      {Theme::Light, QPalette::Active, QPalette::WindowText, "#17171c"},
      {Theme::Light, QPalette::Active, QPalette::Base, "#ffffff"},
      {Theme::Light, QPalette::Active, QPalette::Highlight, "#d81b7e"},
      {Theme::Light, QPalette::Active, QPalette::HighlightedText, "#ffffff"},
      {Theme::Light, QPalette::Disabled, QPalette::ButtonText, "#9494a1"},
  };
  for (const Case& c : cases) {
    const QPalette palette = themePalette(c.theme);
    EXPECT_EQ(palette.color(c.group, c.role).name().toStdString(), c.colour)
        << (c.theme == Theme::Dark ? "dark " : "light ") << c.group << " " << c.role;
  }
  // Dialogs lie on the page's solid panel colour, their fields and lists on the window's ground.
  EXPECT_EQ(dialogPalette(Theme::Dark).color(QPalette::Window).name(), "#18181d");
  // The two dialog colours are themePalette's exchanged: the dark Window #0d0d10 and Base #18181d
  // trade places.
  EXPECT_EQ(dialogPalette(Theme::Dark).color(QPalette::Base).name(), "#0d0d10");
  EXPECT_EQ(dialogPalette(Theme::Light).color(QPalette::Window).name(), "#ffffff");
  EXPECT_EQ(dialogPalette(Theme::Light).color(QPalette::Base).name(), "#f6f5f2");
  // Every text on its ground stays readable in both themes.
  for (const QPalette& p : {themePalette(Theme::Dark), themePalette(Theme::Light),
                            dialogPalette(Theme::Dark), dialogPalette(Theme::Light)}) {
    // Used only to word a failure: a palette does not carry its theme, so light text is taken to
    // mean the dark one.
    const Theme theme = p.color(QPalette::Text).lightnessF() > 0.5 ? Theme::Dark : Theme::Light;
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::ToolTipText, QPalette::ToolTipBase}};
    // The absolute difference serves both themes, whichever side is lighter. Dark Text #ededf2 has
    // lightness 0.94 and its Base #18181d has 0.10, a gap of about 0.84 against the required 0.6.
    for (const auto& [text, ground] : pairs)
      EXPECT_GT(std::abs(p.color(text).lightnessF() - p.color(ground).lightnessF()), 0.6)
          << (theme == Theme::Dark ? "dark " : "light ") << text << " on " << ground;
  }
}

TEST(ThemePalette, StartsFromTheWindowsBackground) {
  // The first colour is the background the configuration gives the main window; the second is the
  // light palette's Window colour, #f6f5f2.
  EXPECT_EQ(themeForBackground(QColor(14, 14, 17)), Theme::Dark);
  EXPECT_EQ(themeForBackground(QColor(246, 245, 242)), Theme::Light);
}

// Reads the widget's palette, not its pixels. Ground and text must both fit, so a palette changed
// only halfway is neither dark nor light.
bool isDark(QWidget* widget) {
  return widget->palette().color(QPalette::Window).lightnessF() < 0.2 &&
         widget->palette().color(QPalette::WindowText).lightnessF() > 0.8;
}

// Not the opposite of isDark(): middle greys pass neither, so a switch has to be checked with the
// function for its target theme.
bool isLight(QWidget* widget) {
  return widget->palette().color(QPalette::Window).lightnessF() > 0.9 &&
         widget->palette().color(QPalette::WindowText).lightnessF() < 0.2;
}

// QtDialogs does not hand out the widgets it opens, so the test looks them up by type. Gives the
// first visible one or null, and the order of top-level widgets is unspecified, so only one of a
// type should be open. The caller does not own the result.
template <class T>
T* shownTopLevel() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
  return nullptr;
}

// The window's menus, its file dialogs and its message boxes (the About box
// is one) are windows of their own: they take the window's theme from the
// application, the dark one the window starts in, and change with the page's
// theme while they are open.
TEST(Theme, MenusDialogsAndBoxesFollowTheWindowsTheme) {
  QMainWindow window;
  // The first isDark() checks run before any setTheme() call, so the dark start has to come from
  // this set-up.
  applyWindowConfig(window, config::buildAppConfig(config::embeddedFiles()).mainWindow());
  window.setMenuBar(buildMenuBar({}, &window));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();

  // Matched by its exact text: a title with a mnemonic, such as "&File", would not be found.
  QMenu* file = nullptr;
  for (QAction* top : window.menuBar()->actions())
    if (top->text() == "File") file = top->menu();
  ASSERT_TRUE(file);
  // popup() returns at once, unlike exec(), so the menu stays open through the theme switches
  // below.
  file->popup(window.mapToGlobal(QPoint(10, 30)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));

  services::QtDialogs dialogs([&window]() -> QWidget* { return &window; });
  services::MessageRequest about;
  about.title = "About Quorix";
  about.message = "Quorix\nVersion 0.3.1\n\nA structure editor for chemists.";
  about.buttons = {"OK"};
  // The callbacks append instead of setting a flag, so a second answer to the same request would
  // show in the counts at the end. They capture the vectors by reference, so the dialogs are
  // closed before the test returns.
  std::vector<std::size_t> answers;
  dialogs.showMessage(about, [&](std::size_t button) { answers.push_back(button); });
  auto* box = shownTopLevel<QMessageBox>();
  ASSERT_TRUE(box);
  services::OpenDialogRequest open;
  open.title = "Open";
  std::vector<std::optional<std::string>> paths;
  dialogs.chooseFileToOpen(open, [&](std::optional<std::string> path) { paths.push_back(path); });
  auto* chooser = shownTopLevel<QFileDialog>();
  ASSERT_TRUE(chooser);
  // Where the desktop has a file dialog of its own, Qt shows it: nothing here forces Qt's.
  EXPECT_FALSE(chooser->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));

  struct Part {
    const char* name;
    QWidget* widget;
  };
  const std::vector<Part> parts = {{"the menu bar", window.menuBar()},
                                   {"a menu", file},
                                   {"a message box", box},
                                   {"a file dialog", chooser}};
  for (const Part& part : parts) EXPECT_TRUE(isDark(part.widget)) << part.name << " at start";
  EXPECT_EQ(box->palette().color(QPalette::Window).name(), "#18181d") << "a box stands apart";
  EXPECT_LT(chooser->palette().color(QPalette::Base).lightnessF(), 0.2) << "the file list";

  WindowLink link;
  // Bound to no window, so the switch must reach the open widgets without going through this one.
  link.bind(nullptr);
  link.setTheme(Theme::Light);
  // Runs the events the switch may have queued before the palettes are read.
  QCoreApplication::processEvents();
  for (const Part& part : parts) EXPECT_TRUE(isLight(part.widget)) << part.name << " in light";
  EXPECT_GT(chooser->palette().color(QPalette::Base).lightnessF(), 0.9) << "the file list";
  EXPECT_EQ(box->palette().color(QPalette::Window).name(), "#ffffff");
  link.setTheme(Theme::Dark);
  QCoreApplication::processEvents();
  for (const Part& part : parts) EXPECT_TRUE(isDark(part.widget)) << part.name << " in dark";

  // A menu or box made after the switch takes the theme too.
  QMenu later;
  later.addAction("Later");
  later.popup(QPoint(0, 0));
  EXPECT_TRUE(isDark(&later));

  later.close();
  file->close();
  box->close();
  chooser->close();
  // Gives the event loop a moment after closing. Each request must be answered exactly once even
  // though nothing was chosen.
  QTest::qWait(10);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(paths.size(), 1u);
}

}  // namespace
}  // namespace quorix::shell
