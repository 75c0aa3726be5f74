#include "page/component/common/app_theme.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QStyle>
#include <QToolTip>

#include <utility>

#include "page/component/common/app_style.h"
#include "page/component/common/app_widget_style.h"

namespace {

constexpr std::pair<QPalette::ColorRole, QRgb> kAppPaletteRoles[] = {
    {QPalette::Window, app_style::kPageBackground},
    {QPalette::WindowText, app_style::kText},
    {QPalette::Base, app_style::kInputBackground},
    {QPalette::AlternateBase, app_style::kHeaderBackground},
    {QPalette::Text, app_style::kText},
    {QPalette::PlaceholderText, app_style::kPlaceholderText},
    {QPalette::Button, app_style::kButtonBackground},
    {QPalette::ButtonText, app_style::kText},
    {QPalette::BrightText, app_style::kText},
    {QPalette::Highlight, app_style::kSelection},
    {QPalette::HighlightedText, app_style::kText},
    {QPalette::ToolTipBase, app_style::kInfoBarBackground},
    {QPalette::ToolTipText, app_style::kText},
    {QPalette::Link, app_style::kAccentGreen},
    {QPalette::LinkVisited, app_style::kAccentGreen},
    // The bevel shades around the button colour, lightest to darkest.
    {QPalette::Light, app_style::kControlLight},
    {QPalette::Midlight, app_style::kControlMidlight},
    {QPalette::Mid, app_style::kDialogBackground},
    {QPalette::Dark, app_style::kInputBackground},
    {QPalette::Shadow, app_style::kShadow},
};

constexpr std::pair<QPalette::ColorRole, QRgb> kAppDisabledRoles[] = {
    {QPalette::WindowText, app_style::kDisabledText},      {QPalette::Text, app_style::kDisabledText},
    {QPalette::ButtonText, app_style::kDisabledText},      {QPalette::BrightText, app_style::kDisabledText},
    {QPalette::PlaceholderText, app_style::kDisabledText}, {QPalette::HighlightedText, app_style::kDisabledText},
    {QPalette::Highlight, app_style::kButtonBackground},
};

}  // namespace

QPalette appPalette() {
  QPalette palette;
  // Without a group, a colour is set for the active, inactive and disabled groups alike.
  for (const auto& [role, colour] : kAppPaletteRoles) palette.setColor(role, QColor::fromRgba(colour));
  for (const auto& [role, colour] : kAppDisabledRoles)
    palette.setColor(QPalette::Disabled, role, QColor::fromRgba(colour));
  return palette;
}

void applyAppTheme(QApplication& application) {
  // The style first: setting one puts its own palette back.
  QApplication::setStyle(new AppWidgetStyle);
  const QPalette palette = appPalette();
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
  // The text size every widget starts from is the application font's: a size in the style sheet would
  // override every font a widget sets for itself.
  QFont font = QApplication::font();
  font.setPixelSize(app_style::kDefaultTextPixelSize);
  QApplication::setFont(font);
  application.setStyleSheet(appStyleSheet());
}
