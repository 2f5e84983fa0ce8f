#include "app/menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <QKeyEvent>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "base/json.h"
#include "commands/command_table.h"
#include "facade/editor.h"
#include "shell_doubles.h"

namespace quorix::shell {
namespace {

using testing_support::RecordedEvents;
using testing_support::RecordingWindow;

// One line per entry: "Title | id | accelerator", "─" for separators, a
// submenu's items indented under it, "(standard)" for the platform's items.
void describe(const std::vector<MenuEntry>& items, const std::string& indent,
              std::vector<std::string>& out) {
  for (const MenuEntry& e : items) {
    switch (e.kind) {
      case MenuEntry::Kind::Separator:
        out.push_back(indent + "─");
        break;
      case MenuEntry::Kind::Standard:
        out.push_back(indent + e.title + " (standard)" +
                      (e.accelerator.empty() ? "" : " | " + e.accelerator));
        break;
      case MenuEntry::Kind::Command:
        out.push_back(indent + e.title + " | " + e.id +
                      (e.accelerator.empty() ? "" : " | " + e.accelerator));
        break;
      case MenuEntry::Kind::Submenu:
        out.push_back(indent + e.title + " ▸");
        describe(e.items, indent + "  ", out);
        break;
    }
  }
}

TEST(MenuBarTable, HoldsEveryMenuItemSeparatorAndShortcut) {
  std::vector<std::string> lines;
  for (const Menu& menu : menuBarTable()) {
    lines.push_back("[" + menu.title + "]");
    describe(menu.items, "  ", lines);
  }
  const std::vector<std::string> expected = {
      "[Quorix]",
      "  About Quorix (standard)",
      "  Check for Updates… | app.checkForUpdates",
      "  ─",
      "  Services (standard)",
      "  ─",
      "  Hide Quorix (standard)",
      "  Hide Others (standard)",
      "  Show All (standard)",
      "  ─",
      "  Quit Quorix (standard)",
      "[File]",
      "  New | file.new | CmdOrCtrl+N",
      "  Open… | file.open | CmdOrCtrl+O",
      "  ─",
      "  Save | file.save | CmdOrCtrl+S",
      "  Save As… | file.saveAs | CmdOrCtrl+Shift+S",
      "  ─",
      "  Export ▸",
      "    PDF… | export.pdf",
      "    SVG… | export.svg | CmdOrCtrl+Shift+E",
      "    PNG… | export.png",
      "    ─",
      "    Molfile… | export.mol",
      "    SMILES… | export.smiles",
      "  ─",
      "  Close Window (standard)",
      "[Edit]",
      "  Undo | edit.undo | CmdOrCtrl+Z",
      "  Redo | edit.redo | CmdOrCtrl+Shift+Z",
      "  ─",
      "  Cut (standard) | CmdOrCtrl+X",
      "  Copy (standard) | CmdOrCtrl+C",
      "  Paste (standard) | CmdOrCtrl+V",
      "  Copy As ▸",
      "    Figure | copy.figure",
      "    SMILES | copy.smiles | CmdOrCtrl+Alt+C",
      "    Molfile | copy.mol",
      "    ─",
      "    SVG | copy.svg",
      "    PNG | copy.png | CmdOrCtrl+Shift+C",
      "  Duplicate | edit.duplicate | CmdOrCtrl+D",
      "  Delete | edit.delete",
      "  ─",
      "  Select All | edit.selectAll | CmdOrCtrl+A",
      "  Insert Structure… | insert.palette | CmdOrCtrl+K",
      "[Structure]",
      "  Clean Up | structure.cleanUp | CmdOrCtrl+Shift+K",
      "  Expand Labels | structure.expandLabels",
      "  Enclose in Brackets | structure.bracket | CmdOrCtrl+Shift+B",
      "  Align ▸",
      "    Left | arrange.left",
      "    Horizontal Centres | arrange.center",
      "    Right | arrange.right",
      "    ─",
      "    Top | arrange.top",
      "    Vertical Centres | arrange.middle",
      "    Bottom | arrange.bottom",
      "    ─",
      "    Distribute Horizontally | arrange.distributeX",
      "    Distribute Vertically | arrange.distributeY",
      "  ─",
      "  Save to Library | library.save | CmdOrCtrl+Alt+L",
      "  ─",
      "  Flip Horizontal | structure.flipH | CmdOrCtrl+Shift+H",
      "  Flip Vertical | structure.flipV | CmdOrCtrl+Shift+J",
      "  Rotate 30° Clockwise | structure.rotateCW | CmdOrCtrl+]",
      "  Rotate 30° Counterclockwise | structure.rotateCCW | CmdOrCtrl+[",
      "  ─",
      "  Show Explicit Hydrogens | structure.addHydrogens",
      "  Hide Explicit Hydrogens | structure.removeHydrogens",
      "[View]",
      "  Zoom In | view.zoomIn | CmdOrCtrl+=",
      "  Zoom Out | view.zoomOut | CmdOrCtrl+-",
      "  Actual Size | view.zoom100 | CmdOrCtrl+0",
      "  Zoom to Fit | view.fit | CmdOrCtrl+1",
      "  Zoom to Selection | view.fitSelection | CmdOrCtrl+2",
      "  ─",
      "  Toggle Layers & Library | view.toggleLeft | CmdOrCtrl+Alt+1",
      "  Toggle Inspector | view.toggleRight | CmdOrCtrl+Alt+2",
      "  Hide Interface | view.toggleUI | CmdOrCtrl+.",
      "  ─",
      "  Switch Appearance | view.toggleTheme | CmdOrCtrl+Shift+L",
      "  ─",
      "  Toggle Full Screen (standard)",
      "[Window]",
      "  Minimize (standard)",
      "  Zoom (standard)",
      "  ─",
      "  Close Window (standard)",
      "[Help]",
      "  Keyboard Shortcuts | help.shortcuts | CmdOrCtrl+/",
  };
  EXPECT_EQ(lines, expected);
}

// The built menu bar, one line per action: its text (shortcut after a tab)
// and, for page commands, its identifier.
void describe(QMenu* menu, const std::string& indent, std::vector<std::string>& out) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      out.push_back(indent + "─");
    } else if (action->menu()) {
      out.push_back(indent + action->text().toStdString() + " ▸");
      describe(action->menu(), indent + "  ", out);
    } else {
      std::string id = action->data().toString().toStdString();
      out.push_back(indent + action->text().toStdString() + (id.empty() ? "" : " | " + id));
    }
  }
}

// The standard keys as Qt gives them on a Linux desktop: the X11, GNOME and
// KDE keyboard schemes share Control+Q and Control+W; KDE's adds full-screen keys.
QList<QKeySequence> linuxKeys(StandardItem item) {
  if (item == StandardItem::Quit) return {QKeySequence(Qt::CTRL | Qt::Key_Q)};
  if (item == StandardItem::CloseWindow) return {QKeySequence(Qt::CTRL | Qt::Key_W)};
  return {};
}

QList<QKeySequence> kdeKeys(StandardItem item) {
  if (item == StandardItem::FullScreen)
    return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), QKeySequence(Qt::Key_F11)};
  return linuxKeys(item);
}

TEST(MenuBar, ShowsCommandShortcutsAsTextWithoutTakingTheirKeys) {
  MenuActions menuActions;
  menuActions.keys = linuxKeys;
  std::unique_ptr<QMenuBar> bar(buildMenuBar(menuActions));
  std::vector<std::string> lines;
  std::map<std::string, std::string> keyed;  // the actions with live keys, by text
  int actions = 0;
  for (QAction* top : bar->actions()) {
    lines.push_back("[" + top->text().toStdString() + "]");
    describe(top->menu(), "  ", lines);
    std::vector<QMenu*> menus{top->menu()};
    while (!menus.empty()) {
      QMenu* menu = menus.back();
      menus.pop_back();
      for (QAction* action : menu->actions()) {
        ++actions;
        if (!action->shortcuts().isEmpty()) {
          QStringList keys;
          for (const QKeySequence& key : action->shortcuts()) keys << key.toString();
          keyed[action->text().toStdString()] = keys.join(", ").toStdString();
        }
        if (action->menu()) menus.push_back(action->menu());
      }
    }
  }
  // Only quitting and closing, which no command of the page has a key for,
  // take their keys; every command's key is left to the page.
  EXPECT_EQ(keyed, (std::map<std::string, std::string>{{"Quit Quorix", "Ctrl+Q"},
                                                       {"Close Window", "Ctrl+W"}}));
  EXPECT_GT(actions, 70);
  // Only what this platform has: the macOS-only items are left out, with the
  // separators that would stand doubled.
  const std::vector<std::string> first(lines.begin(), lines.begin() + 14);
  EXPECT_EQ(first, (std::vector<std::string>{
                       "[Quorix]", "  About Quorix", "  Check for Updates… | app.checkForUpdates",
                       "  ─", "  Quit Quorix", "[File]", "  New\tCtrl+N | file.new",
                       "  Open…\tCtrl+O | file.open", "  ─", "  Save\tCtrl+S | file.save",
                       "  Save As…\tCtrl+Shift+S | file.saveAs", "  ─", "  Export ▸",
                       "    PDF… | export.pdf"}));
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("  Toggle Layers && Library\tCtrl+Alt+1 | view.toggleLeft")) << "no mnemonic";
  EXPECT_TRUE(has("  Undo\tCtrl+Z | edit.undo"));
  EXPECT_TRUE(has("  Copy\tCtrl+C"));
  EXPECT_TRUE(has("  Rotate 30° Counterclockwise\tCtrl+[ | structure.rotateCCW"));
  EXPECT_TRUE(has("  Keyboard Shortcuts\tCtrl+/ | help.shortcuts"));
  EXPECT_FALSE(has("  Services"));
  EXPECT_FALSE(has("  Hide Quorix"));
}

TEST(MenuBar, ChoosingAnItemSendsItsCommandOrActsInTheShell) {
  RecordedEvents events;
  std::vector<StandardItem> standard;
  MenuActions actions{[&](const std::string& id) { forwardMenuEvent(events, id); },
                      [&](StandardItem item) { standard.push_back(item); }};
  std::unique_ptr<QMenuBar> bar(buildMenuBar(actions));
  auto find = [&](const QString& menuTitle, const QString& prefix) -> QAction* {
    for (QAction* top : bar->actions())
      if (top->text() == menuTitle)
        for (QAction* action : top->menu()->actions())
          if (action->text().startsWith(prefix)) return action;
    return nullptr;
  };
  ASSERT_TRUE(find("File", "New"));
  find("File", "New")->trigger();
  find("Structure", "Flip Vertical")->trigger();
  find("Edit", "Copy\t")->trigger();
  find("Window", "Close Window")->trigger();
  EXPECT_EQ(events.sent,
            (std::vector<std::string>{R"(menu "file.new")", R"(menu "structure.flipV")"}));
  EXPECT_EQ(standard, (std::vector<StandardItem>{StandardItem::Copy, StandardItem::CloseWindow}));
}

// Records the keys pressed with Control that reach a widget (not the
// Control key itself).
class ControlKeys : public QObject {
 public:
  std::vector<int> keys;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* press = static_cast<QKeyEvent*>(event);
      if (press->modifiers() & Qt::ControlModifier && press->key() != Qt::Key_Control)
        keys.push_back(press->key());
    }
    return QObject::eventFilter(watched, event);
  }
};

// The keys of the menu's shortcuts reach the focused widget, and only there:
// in the window that is the web view, whose page acts on them (a Control+N
// starts a new drawing) and leaves a text field the keys it needs (a
// Control+Z in a field undoes the field's typing, not the drawing too). The
// menu bar takes none of them, so no command runs twice. Alt is the page's
// modifier: pressing and releasing it alone must not move the keys that
// follow to the menu bar.
TEST(MenuBar, KeysGoToTheFocusedWidgetNotTheMenu) {
  std::vector<std::string> chosen;
  QMainWindow window;
  auto* field = new QLineEdit(&window);
  ControlKeys reached;
  field->installEventFilter(&reached);
  window.setCentralWidget(field);
  window.setMenuBar(
      buildMenuBar({[&](const std::string& id) { chosen.push_back(id); }, nullptr}, &window));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();

  QTest::keyClicks(field, "ab");
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "");
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(reached.keys, (std::vector<int>{Qt::Key_Z, Qt::Key_Z, Qt::Key_N}));
  EXPECT_TRUE(chosen.empty());

  field->clear();
  QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(field, Qt::Key_Alt);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClicks(QApplication::focusWidget(), "v");
  EXPECT_EQ(field->text(), "v");
  EXPECT_EQ(window.menuBar()->activeAction(), nullptr);
  EXPECT_TRUE(chosen.empty());
}

// A menu accelerator as the page's key handler receives it in the desktop
// window: Control, with Shift and Alt as written, on the key's place.
commands::KeyInput pressOf(std::string accelerator) {
  commands::KeyInput in;
  in.desktopShell = true;
  auto take = [&](std::string_view prefix) {
    if (accelerator.rfind(prefix, 0) != 0) return false;
    accelerator.erase(0, prefix.size());
    return true;
  };
  in.ctrl = take("CmdOrCtrl+");
  in.shift = take("Shift+");
  in.alt = take("Alt+");
  const std::map<std::string, std::string> punctuation = {
      {"=", "Equal"}, {"-", "Minus"},       {".", "Period"},
      {"/", "Slash"}, {"[", "BracketLeft"}, {"]", "BracketRight"}};
  const char c = accelerator.size() == 1 ? accelerator[0] : '\0';
  if (c >= 'A' && c <= 'Z') {
    in.code = "Key" + accelerator;
    in.key = std::string(1, in.shift ? c : static_cast<char>(c - 'A' + 'a'));
  } else if (c >= '0' && c <= '9') {
    in.code = "Digit" + accelerator;
    in.key = accelerator;
  } else {
    auto found = punctuation.find(accelerator);
    EXPECT_NE(found, punctuation.end()) << "a key the test cannot press: " << accelerator;
    if (found != punctuation.end()) in.code = found->second;
    in.key = accelerator;
  }
  return in;
}

void shownShortcuts(const std::vector<MenuEntry>& items, std::vector<const MenuEntry*>& out) {
  for (const MenuEntry& e : items) {
    if (e.kind == MenuEntry::Kind::Submenu) shownShortcuts(e.items, out);
    if (!e.accelerator.empty() &&
        (e.kind != MenuEntry::Kind::Standard || onThisPlatform(e.standard)))
      out.push_back(&e);
  }
}

// The menus show their shortcuts as text only: each one must act when it is
// pressed in the window, through the page's key handler, and run the item's
// command; the clipboard items' keys run the clipboard. In a text field the
// keys of the edit and copy commands and of the clipboard stay with the
// field; the others still run.
TEST(MenuShortcuts, EveryShortcutTheMenusShowActsInTheWindow) {
  facade::Editor editor;
  base::Json every = base::Json::array();
  for (const commands::Command& command : commands::commandRegistry()) every.push(command.id);
  editor.setRegisteredCommands(base::stringifyJson(every));

  std::vector<const MenuEntry*> shortcuts;
  for (const Menu& menu : menuBarTable()) shownShortcuts(menu.items, shortcuts);
  ASSERT_EQ(shortcuts.size(), 32u);
  const std::map<StandardItem, std::string> clipboard = {
      {StandardItem::Cut, "cut"}, {StandardItem::Copy, "copy"}, {StandardItem::Paste, "paste"}};
  for (const MenuEntry* entry : shortcuts) {
    SCOPED_TRACE(entry->title + " " + entry->accelerator);
    commands::KeyInput press = pressOf(entry->accelerator);
    commands::KeyOutcome out = editor.keyDown(press);
    EXPECT_TRUE(out.consume);
    bool fieldKeeps;
    if (entry->kind == MenuEntry::Kind::Standard) {
      ASSERT_TRUE(clipboard.count(entry->standard));
      EXPECT_EQ(out.clipboard, clipboard.at(entry->standard));
      EXPECT_EQ(out.command, "");
      fieldKeeps = true;
    } else {
      EXPECT_EQ(out.command, entry->id);
      EXPECT_TRUE(out.noteKeyboard) << "a menu report of the same key is dropped";
      fieldKeeps = entry->id.rfind("edit.", 0) == 0 || entry->id.rfind("copy.", 0) == 0;
    }

    press.textEntry = true;
    commands::KeyOutcome inField = editor.keyDown(press);
    if (fieldKeeps) {
      EXPECT_FALSE(inField.consume) << "taken from a text field";
      EXPECT_EQ(inField.command, "");
      EXPECT_EQ(inField.clipboard, "");
    } else {
      EXPECT_EQ(inField.command, entry->id) << "from a text field";
    }
  }
}

// Control+Q and Control+W, pressed anywhere in the window (the web view, or a
// text field in it), quit and close through the menu's standard items, each
// once: Close Window, listed in the File and the Window menu, is one action,
// so its key is not taken twice (Qt would then run neither). The page does not
// see them; the keys it acts on still reach it.
TEST(MenuBar, ControlQAndControlWQuitAndCloseOnce) {
  std::vector<StandardItem> chosen;
  QMainWindow window;
  auto* field = new QLineEdit(&window);
  ControlKeys reached;
  field->installEventFilter(&reached);
  window.setCentralWidget(field);
  MenuActions actions{nullptr, [&](StandardItem item) { chosen.push_back(item); }, linuxKeys};
  window.setMenuBar(buildMenuBar(actions, &window));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();

  QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(chosen, (std::vector<StandardItem>{StandardItem::CloseWindow, StandardItem::Quit}));
  EXPECT_EQ(reached.keys, std::vector<int>{Qt::Key_Z});

  QAction* inFile = nullptr;
  QAction* inWindow = nullptr;
  for (QAction* top : window.menuBar()->actions())
    for (QAction* action : top->menu()->actions())
      if (action->text() == "Close Window") (top->text() == "File" ? inFile : inWindow) = action;
  ASSERT_TRUE(inFile && inWindow);
  EXPECT_EQ(inFile, inWindow) << "one action, one key";
}

// A press of a key with Control, as the page's key handler receives it in
// the desktop window; nothing for keys the handler cannot be given here.
std::optional<commands::KeyInput> pageKeyOf(const QKeySequence& sequence) {
  if (sequence.count() != 1) return std::nullopt;
  const QKeyCombination combination = sequence[0];
  const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
  commands::KeyInput in;
  in.desktopShell = true;
  in.ctrl = mods.testFlag(Qt::ControlModifier);
  in.shift = mods.testFlag(Qt::ShiftModifier);
  in.alt = mods.testFlag(Qt::AltModifier);
  in.meta = mods.testFlag(Qt::MetaModifier);
  const int key = combination.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    const char letter = static_cast<char>('A' + (key - Qt::Key_A));
    in.code = std::string("Key") + letter;
    in.key = std::string(1, in.shift ? letter : static_cast<char>(letter - 'A' + 'a'));
  } else if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
    in.code = in.key = "F" + std::to_string(key - Qt::Key_F1 + 1);
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    in.code = in.key = "Enter";
  } else {
    return std::nullopt;
  }
  return in;
}

// The standard items' keys are none that the page acts on: a key taken by
// both would run twice, or the menu would take it from the page. Checked for
// the keys Linux desktops give and the ones this platform gives, on a drawing
// with a selected atom (where plain keys edit it).
TEST(MenuShortcuts, StandardItemKeysAreNoneOfThePagesKeys) {
  std::vector<std::string> accelerators;
  std::vector<const MenuEntry*> shown;
  for (const Menu& menu : menuBarTable()) shownShortcuts(menu.items, shown);
  for (const MenuEntry* entry : shown) accelerators.push_back(shortcutText(entry->accelerator));

  const std::vector<std::pair<std::string, std::function<QList<QKeySequence>(StandardItem)>>>
      schemes = {{"Linux", linuxKeys}, {"KDE", kdeKeys}, {"this platform", standardItemKeys}};
  int checked = 0;
  for (const auto& [scheme, keysOf] : schemes) {
    for (StandardItem item :
         {StandardItem::About, StandardItem::Quit, StandardItem::Cut, StandardItem::Copy,
          StandardItem::Paste, StandardItem::Minimize, StandardItem::Zoom,
          StandardItem::CloseWindow, StandardItem::FullScreen}) {
      for (const QKeySequence& key : keysOf(item)) {
        SCOPED_TRACE(scheme + " " + key.toString().toStdString());
        const std::string text = key.toString().toStdString();
        EXPECT_EQ(std::find(accelerators.begin(), accelerators.end(), text), accelerators.end())
            << "a menu command shows the same key";
        std::optional<commands::KeyInput> press = pageKeyOf(key);
        ASSERT_TRUE(press.has_value()) << "a key the test cannot press";
        facade::Editor editor;
        ASSERT_EQ(
            editor.openFile("methane.mol",
                            "methane\n  Quorix          2D\n\n"
                            "  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  "
                            "0  0\nM  END\n",
                            "/w/methane.mol", false),
            "");
        ASSERT_EQ(editor.runCommand("edit.selectAll"), "");
        for (bool field : {false, true}) {
          press->textEntry = field;
          commands::KeyOutcome out = editor.keyDown(*press);
          EXPECT_FALSE(out.consume) << (field ? "in a text field" : "on the canvas");
          EXPECT_EQ(out.command, "");
          EXPECT_EQ(out.clipboard, "");
        }
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 6);
  // This platform's own keys are taken only with Control, or are function keys.
  for (StandardItem item :
       {StandardItem::Quit, StandardItem::CloseWindow, StandardItem::FullScreen})
    for (const QKeySequence& key : standardItemKeys(item)) {
      const QKeyCombination first = key[0];
      EXPECT_TRUE(first.keyboardModifiers().testFlag(Qt::ControlModifier) ||
                  (first.key() >= Qt::Key_F1 && first.key() <= Qt::Key_F35))
          << key.toString().toStdString();
    }
}

TEST(MenuEvents, OnlyIdentifiersWithAnInnerDotGoToThePage) {
  struct Case {
    const char* id;
    bool sent;
  } cases[] = {{"view.zoomIn", true}, {"arrange.distributeX", true},
               {"a.b", true},         {"edit.", false},
               {".undo", false},      {"copy", false},
               {"", false},           {".", false}};
  for (const Case& c : cases) {
    RecordedEvents events;
    forwardMenuEvent(events, c.id);
    EXPECT_EQ(events.sent.size(), c.sent ? 1u : 0u) << c.id;
    EXPECT_EQ(isPageCommand(c.id), c.sent) << c.id;
  }
}

TEST(MenuShortcuts, ReadAsThisPlatformWritesThem) {
  EXPECT_EQ(shortcutText("CmdOrCtrl+Shift+S"), "Ctrl+Shift+S");
  EXPECT_EQ(shortcutText("CmdOrCtrl+Alt+C"), "Ctrl+Alt+C");
  EXPECT_EQ(shortcutText("CmdOrCtrl+="), "Ctrl+=");
}

TEST(MenuStandardItems, ActOnTheWindow) {
  RecordingWindow window;
  int abouts = 0;
  for (StandardItem item : {StandardItem::About, StandardItem::Quit, StandardItem::CloseWindow,
                            StandardItem::Cut, StandardItem::Copy, StandardItem::Paste,
                            StandardItem::Minimize, StandardItem::Zoom, StandardItem::FullScreen})
    runStandardItem(item, window, [&] { ++abouts; });
  EXPECT_EQ(abouts, 1);
  EXPECT_EQ(window.log, (std::vector<std::string>{"close", "close", "cut", "copy", "paste",
                                                  "minimize", "maximize", "full screen"}))
      << "quitting closes the one window, through its close gate";
}

}  // namespace
}  // namespace quorix::shell
