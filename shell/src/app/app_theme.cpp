#include "app/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace quorix::shell {

namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

struct ThemeColours {
  QColor background, panel, raised, button, text, secondary, faint, accent, accentInk, link;
};

// The page's stylesheet colours, with the translucent tints of its raised
// controls laid over the solid panel colour (a widget palette has no alpha to
// spare: a translucent button would show whatever lies under the dialog).
ThemeColours coloursOf(services::Theme theme) {
  if (theme == services::Theme::Dark)
    return {QColor(0x0D, 0x0D, 0x10), QColor(0x18, 0x18, 0x1D), QColor(0x1F, 0x1F, 0x24),
            QColor(0x27, 0x27, 0x2D), QColor(0xED, 0xED, 0xF2), QColor(0xA3, 0xA3, 0xB0),
            QColor(0x6C, 0x6C, 0x79), QColor(0xFF, 0x4F, 0xA3), QColor(0x26, 0x00, 0x0F),
            QColor(0xFF, 0x8C, 0xC2)};
  return {QColor(0xF6, 0xF5, 0xF2), QColor(0xFF, 0xFF, 0xFF), QColor(0xF2, 0xF1, 0xEF),
          QColor(0xFF, 0xFF, 0xFF), QColor(0x17, 0x17, 0x1C), QColor(0x5D, 0x5D, 0x6A),
          QColor(0x94, 0x94, 0xA1), QColor(0xD8, 0x1B, 0x7E), QColor(0xFF, 0xFF, 0xFF),
          QColor(0xC2, 0x16, 0x6F)};
}

// Styles that draw every part with the palette's colours; any other style
// (one that paints its own theme's colours) would leave light menus on a dark window.
bool drawsWithPalette(const QStyle* style) {
  if (!style) return false;
  const QString name = style->name().toLower();
  return name == QLatin1String("fusion") || name == QLatin1String("windows") ||
         name == QLatin1String("breeze") || name == QLatin1String("oxygen");
}

}  // namespace

QPalette themePalette(services::Theme theme) {
  const ThemeColours c = coloursOf(theme);
  const bool dark = theme == services::Theme::Dark;
  QPalette p;
  for (QPalette::ColorGroup group : kGroups) {
    p.setColor(group, QPalette::Window, c.background);
    p.setColor(group, QPalette::WindowText, c.text);
    p.setColor(group, QPalette::Base, c.panel);
    p.setColor(group, QPalette::AlternateBase, c.raised);
    p.setColor(group, QPalette::Text, c.text);
    p.setColor(group, QPalette::Button, c.button);
    p.setColor(group, QPalette::ButtonText, c.text);
    p.setColor(group, QPalette::BrightText, dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0));
    p.setColor(group, QPalette::ToolTipBase, c.panel);
    p.setColor(group, QPalette::ToolTipText, c.text);
    p.setColor(group, QPalette::PlaceholderText, c.faint);
    p.setColor(group, QPalette::Highlight, c.accent);
    p.setColor(group, QPalette::HighlightedText, c.accentInk);
    p.setColor(group, QPalette::Link, c.link);
    p.setColor(group, QPalette::LinkVisited, c.link);
    // The bevels and frames that the style draws around buttons and fields.
    p.setColor(group, QPalette::Light, dark ? c.button.lighter(160) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(group, QPalette::Midlight, dark ? c.button.lighter(125) : c.raised);
    p.setColor(group, QPalette::Mid, dark ? c.button.darker(130) : c.background.darker(115));
    p.setColor(group, QPalette::Dark, dark ? c.background.darker(150) : c.background.darker(140));
    p.setColor(group, QPalette::Shadow, dark ? QColor(0, 0, 0) : c.background.darker(200));
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, c.faint);
  p.setColor(QPalette::Disabled, QPalette::Text, c.faint);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, c.faint);
  p.setColor(QPalette::Disabled, QPalette::Highlight, c.raised);
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, c.faint);
  return p;
}

QPalette dialogPalette(services::Theme theme) {
  const ThemeColours c = coloursOf(theme);
  QPalette p = themePalette(theme);
  for (QPalette::ColorGroup group : kGroups) {
    p.setColor(group, QPalette::Window, c.panel);
    p.setColor(group, QPalette::Base, c.background);
  }
  return p;
}

services::Theme themeForBackground(const QColor& background) {
  return background.lightnessF() < 0.5 ? services::Theme::Dark : services::Theme::Light;
}

void applyTheme(services::Theme theme, const QColor& windowBackground) {
  if (!qApp) return;
  if (!drawsWithPalette(QApplication::style())) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
      QApplication::setStyle(fusion);
  }
  QPalette palette = themePalette(theme);
  if (windowBackground.isValid())
    for (QPalette::ColorGroup group : kGroups)
      palette.setColor(group, QPalette::Window, windowBackground);
  QApplication::setPalette(palette);
  // After the application's palette, which drops every class's own.
  QApplication::setPalette(dialogPalette(theme), "QDialog");
}

}  // namespace quorix::shell
