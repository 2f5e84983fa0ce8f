/*
 * Turns one constant table into the menu bar and gives the chosen entries their effect.
 * buildMenuBar walks the table, and fill makes one action for a page command but shares the action
 * of a standard item between the menus that list it. A click on a command passes its identifier to
 * the command handler, from where forwardMenuEvent can send it to the page; a standard item goes
 * to the standard handler, for which runStandardItem does the work on the window. Entries foreign
 * to this platform stay in the table and are skipped while filling.
 */
#include "app/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>

#include <map>

namespace quorix::shell {

namespace {

using Kind = MenuEntry::Kind;

// The empty braces set standard to the enumerator with value zero, About; that is only a filler,
// since standard is read for entries of kind Standard alone.
MenuEntry command(std::string title, std::string id, std::string accelerator = {}) {
  return {Kind::Command, std::move(title), std::move(id), std::move(accelerator), {}, {}};
}

MenuEntry standard(std::string title, StandardItem item, std::string accelerator = {}) {
  return {Kind::Standard, std::move(title), {}, std::move(accelerator), item, {}};
}

// Relies on Separator being the default kind of MenuEntry.
MenuEntry separator() {
  return {};
}

MenuEntry submenu(std::string title, std::vector<MenuEntry> items) {
  return {Kind::Submenu, std::move(title), {}, {}, StandardItem::About, std::move(items)};
}

// The application's style, except that a lone Alt does not move the keys
// to the menu bar: the page reads Alt as a modifier (held while drawing, it
// frees the angle) and must see its release and the keys after it.
class NoAltNavigationStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// A title as a menu action takes it: "&" would mark a mnemonic.
QString actionText(const MenuEntry& entry) {
  QString text = QString::fromStdString(entry.title);
  // "Toggle Layers & Library" becomes "Toggle Layers && Library", which the menu draws with a
  // single "&".
  text.replace('&', QStringLiteral("&&"));
  // Qt draws what follows a tab in the shortcut column and registers no key for it: "Open…" with
  // "CmdOrCtrl+O" becomes "Open…", a tab and "Ctrl+O".
  if (!entry.accelerator.empty())
    text += QLatin1Char('\t') + QString::fromStdString(shortcutText(entry.accelerator));
  return text;
}

bool shown(const MenuEntry& entry) {
  return entry.kind != Kind::Standard || onThisPlatform(entry.standard);
}

// State of one buildMenuBar call, passed by reference through the submenus so that they share the
// map. It refers to the caller's actions and must not outlive that call, so the connections copy
// the handlers they need.
struct Filling {
  const MenuActions& actions;
  std::map<StandardItem, QAction*> standard;  // made once, shown in every menu that lists it
};

// Close Window stands in File and in Window: File makes the action with its keys, and Window finds
// it in the map and adds the same one. Two actions with the same key would make it ambiguous, and
// Qt would then trigger neither.
QAction* standardAction(QMenu* menu, const MenuEntry& entry, Filling& filling) {
  auto made = filling.standard.find(entry.standard);
  if (made != filling.standard.end()) {
    menu->addAction(made->second);
    return made->second;
  }
  QAction* action = menu->addAction(actionText(entry));
  const QList<QKeySequence> keys = filling.actions.keys ? filling.actions.keys(entry.standard)
                                                        : standardItemKeys(entry.standard);
  if (!keys.isEmpty()) action->setShortcuts(keys);
  StandardItem item = entry.standard;
  QObject::connect(action, &QAction::triggered, action, [item, handler = filling.actions.standard] {
    if (handler) handler(item);
  });
  filling.standard.emplace(item, action);
  return action;
}

// A separator is only remembered and added before the next entry that is shown, so none comes
// first, last or doubled. In the first menu, three separators stand among hidden items after
// "Check for Updates…"; each sets the flag again, and a single line appears before "Quit Quorix".
void fill(QMenu* menu, const std::vector<MenuEntry>& items, Filling& filling) {
  bool separatorDue = false;
  for (const MenuEntry& entry : items) {
    if (!shown(entry)) continue;
    if (entry.kind == Kind::Separator) {
      separatorDue = !menu->actions().isEmpty();
      continue;
    }
    if (separatorDue) menu->addSeparator();
    separatorDue = false;
    if (entry.kind == Kind::Submenu) {
      QMenu* sub = menu->addMenu(QString::fromStdString(entry.title));
      // The submenu's call has its own flag, so a separator pending at one level does not show up
      // at the other.
      fill(sub, entry.items, filling);
      continue;
    }
    if (entry.kind == Kind::Standard) {
      standardAction(menu, entry, filling);
      continue;
    }
    QAction* action = menu->addAction(actionText(entry));
    std::string id = entry.id;
    action->setData(QString::fromStdString(id));
    QObject::connect(action, &QAction::triggered, action, [id, handler = filling.actions.command] {
      if (handler) handler(id);
    });
  }
}

}  // namespace

// Built at the first call and kept from then on, so the reference stays valid. An accelerator
// given here is only text in the menu; Quit, Close Window and Toggle Full Screen have none because
// their live keys come from standardItemKeys or the caller, and Qt shows those itself.
const std::vector<Menu>& menuBarTable() {
  static const std::vector<Menu> kMenus = {
      {"Quorix",
       {standard("About Quorix", StandardItem::About),
        command("Check for Updates…", "app.checkForUpdates"), separator(),
        standard("Services", StandardItem::Services), separator(),
        standard("Hide Quorix", StandardItem::Hide),
        standard("Hide Others", StandardItem::HideOthers),
        standard("Show All", StandardItem::ShowAll), separator(),
        standard("Quit Quorix", StandardItem::Quit)}},
      {"File",
       {command("New", "file.new", "CmdOrCtrl+N"), command("Open…", "file.open", "CmdOrCtrl+O"),
        separator(), command("Save", "file.save", "CmdOrCtrl+S"),
        command("Save As…", "file.saveAs", "CmdOrCtrl+Shift+S"), separator(),
        submenu("Export",
                {command("PDF…", "export.pdf"), command("SVG…", "export.svg", "CmdOrCtrl+Shift+E"),
                 command("PNG…", "export.png"), separator(), command("Molfile…", "export.mol"),
                 command("SMILES…", "export.smiles")}),
        separator(), standard("Close Window", StandardItem::CloseWindow)}},
      {"Edit",
       {command("Undo", "edit.undo", "CmdOrCtrl+Z"),
        command("Redo", "edit.redo", "CmdOrCtrl+Shift+Z"), separator(),
        // The web view acts on these keys itself, so their texts are true.
        standard("Cut", StandardItem::Cut, "CmdOrCtrl+X"),
        standard("Copy", StandardItem::Copy, "CmdOrCtrl+C"),
        standard("Paste", StandardItem::Paste, "CmdOrCtrl+V"),
        submenu("Copy As", {command("Figure", "copy.figure"),
                            command("SMILES", "copy.smiles", "CmdOrCtrl+Alt+C"),
                            command("Molfile", "copy.mol"), separator(), command("SVG", "copy.svg"),
                            command("PNG", "copy.png", "CmdOrCtrl+Shift+C")}),
        command("Duplicate", "edit.duplicate", "CmdOrCtrl+D"), command("Delete", "edit.delete"),
        separator(), command("Select All", "edit.selectAll", "CmdOrCtrl+A"),
        command("Insert Structure…", "insert.palette", "CmdOrCtrl+K")}},
      {"Structure",
       {command("Clean Up", "structure.cleanUp", "CmdOrCtrl+Shift+K"),
        command("Expand Labels", "structure.expandLabels"),
        command("Enclose in Brackets", "structure.bracket", "CmdOrCtrl+Shift+B"),
        submenu("Align",
                {command("Left", "arrange.left"), command("Horizontal Centres", "arrange.center"),
                 command("Right", "arrange.right"), separator(), command("Top", "arrange.top"),
                 command("Vertical Centres", "arrange.middle"), command("Bottom", "arrange.bottom"),
                 separator(), command("Distribute Horizontally", "arrange.distributeX"),
                 command("Distribute Vertically", "arrange.distributeY")}),
        separator(), command("Save to Library", "library.save", "CmdOrCtrl+Alt+L"), separator(),
        command("Flip Horizontal", "structure.flipH", "CmdOrCtrl+Shift+H"),
        command("Flip Vertical", "structure.flipV", "CmdOrCtrl+Shift+J"),
        command("Rotate 30° Clockwise", "structure.rotateCW", "CmdOrCtrl+]"),
        command("Rotate 30° Counterclockwise", "structure.rotateCCW", "CmdOrCtrl+["), separator(),
        command("Show Explicit Hydrogens", "structure.addHydrogens"),
        command("Hide Explicit Hydrogens", "structure.removeHydrogens")}},
      {"View",
       {command("Zoom In", "view.zoomIn", "CmdOrCtrl+="),
        command("Zoom Out", "view.zoomOut", "CmdOrCtrl+-"),
        command("Actual Size", "view.zoom100", "CmdOrCtrl+0"),
        command("Zoom to Fit", "view.fit", "CmdOrCtrl+1"),
        command("Zoom to Selection", "view.fitSelection", "CmdOrCtrl+2"), separator(),
        command("Toggle Layers & Library", "view.toggleLeft", "CmdOrCtrl+Alt+1"),
        command("Toggle Inspector", "view.toggleRight", "CmdOrCtrl+Alt+2"),
        command("Hide Interface", "view.toggleUI", "CmdOrCtrl+."), separator(),
        command("Switch Appearance", "view.toggleTheme", "CmdOrCtrl+Shift+L"), separator(),
        standard("Toggle Full Screen", StandardItem::FullScreen)}},
      {"Window",
       {standard("Minimize", StandardItem::Minimize), standard("Zoom", StandardItem::Zoom),
        separator(), standard("Close Window", StandardItem::CloseWindow)}},
      {"Help", {command("Keyboard Shortcuts", "help.shortcuts", "CmdOrCtrl+/")}},
  };
  return kMenus;
}

bool onThisPlatform(StandardItem item) {
  switch (item) {
    case StandardItem::Services:
    case StandardItem::Hide:
    case StandardItem::HideOthers:
    case StandardItem::ShowAll:
      return false;
    // A new item is shown here unless it is listed above.
    default:
      return true;
  }
}

QList<QKeySequence> standardItemKeys(StandardItem item) {
  QKeySequence::StandardKey key;
  switch (item) {
    case StandardItem::Quit:
      key = QKeySequence::Quit;
      break;
    case StandardItem::CloseWindow:
      key = QKeySequence::Close;
      break;
    case StandardItem::FullScreen:
      key = QKeySequence::FullScreen;
      break;
    default:
      // Returning here also means that key is set whenever the loop below is reached.
      return {};
  }
  // Keys without Control, other than function keys, are the page's: it picks
  // tools and edits atoms with them (Alt+Enter, full screen where Windows'
  // keys apply, would also open an atom's label).
  QList<QKeySequence> keys;
  for (const QKeySequence& sequence : QKeySequence::keyBindings(key)) {
    // An empty sequence has no first stroke to read.
    if (sequence.isEmpty()) continue;
    // Only the first stroke of a sequence decides. F11 passes as a function key and Ctrl+W by its
    // modifier, while Alt+Enter is neither and is dropped.
    const QKeyCombination first = sequence[0];
    const bool function = first.key() >= Qt::Key_F1 && first.key() <= Qt::Key_F35;
    if (function || first.keyboardModifiers().testFlag(Qt::ControlModifier))
      keys.push_back(sequence);
  }
  return keys;
}

std::string shortcutText(std::string_view accelerator) {
  constexpr std::string_view kPrimary = "CmdOrCtrl";
  std::string text(accelerator);
  // Searching backwards from position 0 tests for a prefix only: the nine characters of
  // "CmdOrCtrl" at the start give way to "Ctrl", and an accelerator that starts otherwise comes
  // back as it is.
  if (text.rfind(kPrimary, 0) == 0) text.replace(0, kPrimary.size(), "Ctrl");
  return text;
}

bool isPageCommand(std::string_view id) {
  // The first "." decides: in "file.new" it is at index 4 of 8 characters, so there is text on
  // both sides. "new", ".new" and "file." all fail.
  std::size_t dot = id.find('.');
  return dot != std::string_view::npos && dot != 0 && dot + 1 != id.size();
}

void forwardMenuEvent(bridge::EventSink& events, const std::string& id) {
  // Other identifiers are dropped without an event.
  if (isPageCommand(id)) events.send("menu", id);
}

QMenuBar* buildMenuBar(const MenuActions& actions, QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  // Kept in the window: a menu exported to the desktop's own bar would be
  // handed the shortcut texts as live keys.
  bar->setNativeMenuBar(false);
  // QProxyStyle takes ownership of the style it wraps, so it gets a new instance made by name;
  // wrapping QApplication::style() itself would hand the application's style over to this bar.
  // setStyle does not take ownership, hence the bar as parent.
  auto* style = new NoAltNavigationStyle(QStyleFactory::create(QApplication::style()->name()));
  style->setParent(bar);
  bar->setStyle(style);
  Filling filling{actions, {}};
  for (const Menu& menu : menuBarTable()) {
    QMenu* qmenu = bar->addMenu(QString::fromStdString(menu.title));
    fill(qmenu, menu.items, filling);
  }
  return bar;
}

void runStandardItem(StandardItem item, services::WindowControl& window,
                     const std::function<void()>& about) {
  switch (item) {
    case StandardItem::About:
      if (about) about();
      break;
    case StandardItem::Quit:
    case StandardItem::CloseWindow:
      window.close();  // one window: quitting is closing it, through its close gate
      break;
    case StandardItem::Cut:
      window.edit(services::EditAction::Cut);
      break;
    case StandardItem::Copy:
      window.edit(services::EditAction::Copy);
      break;
    case StandardItem::Paste:
      window.edit(services::EditAction::Paste);
      break;
    case StandardItem::Minimize:
      window.minimize();
      break;
    case StandardItem::Zoom:
      window.toggleMaximized();
      break;
    case StandardItem::FullScreen:
      window.toggleFullScreen();
      break;
    // Not shown on this platform, and listed so that the switch names every item.
    case StandardItem::Services:
    case StandardItem::Hide:
    case StandardItem::HideOthers:
    case StandardItem::ShowAll:
      break;
  }
}

}  // namespace quorix::shell
