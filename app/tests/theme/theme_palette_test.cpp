/*
 * Checks the theme that the test program's main puts on the application before any test runs. The
 * tests take appPalette() as the reference: it must fill every role itself, match what the
 * application and its tool tips use, and keep text readable. Readability is measured by blending
 * the text colour over its background and comparing the contrast ratio with a minimum. The style
 * and font tests read the live QApplication, which all tests share, so a test that changes it has
 * to put it back.
 */
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolTip>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/component/common/app_theme.h"
#include "page/component/common/app_widget_style.h"
#include "text_contrast_probe.h"
#include "wcag_contrast.h"

namespace theme_test {
namespace {

constexpr QPalette::ColorGroup kPaletteGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Every colour role; NoRole is none.
std::vector<QPalette::ColorRole> paletteColourRoles() {
  std::vector<QPalette::ColorRole> roles;
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    // NoRole lies inside the numbered range, not at its end, so it is skipped by value. Stopping
    // at it would lose the roles numbered after it, such as ToolTipBase and PlaceholderText.
    if (role != QPalette::NoRole) roles.push_back(static_cast<QPalette::ColorRole>(role));
  }
  return roles;
}

// Gives the enum numbers as group/role, so a failure on the disabled Text role prints as 1/6.
std::string roleName(QPalette::ColorGroup group, QPalette::ColorRole role) {
  return std::to_string(static_cast<int>(group)) + "/" + std::to_string(static_cast<int>(role));
}

TEST(ThemePaletteTest, EveryRoleOfEveryGroupIsTheApps) {
  const QPalette palette = appPalette();
  for (const QPalette::ColorGroup group : kPaletteGroups) {
    for (const QPalette::ColorRole colourRole : paletteColourRoles()) {
      // color() also answers for a role that was never set, so only isBrushSet can tell a chosen
      // colour from a default one.
      EXPECT_TRUE(palette.isBrushSet(group, colourRole)) << "left to Qt's default: " << roleName(group, colourRole);
    }
  }
}

TEST(ThemePaletteTest, TheApplicationWearsIt) {
  const QPalette palette = appPalette();
  for (const QPalette::ColorGroup group : kPaletteGroups) {
    for (const QPalette::ColorRole colourRole : paletteColourRoles()) {
      EXPECT_EQ(QApplication::palette().color(group, colourRole), palette.color(group, colourRole))
          << roleName(group, colourRole);
      // Qt keeps a separate palette for tool tips, so the application's palette being right proves
      // nothing about this one.
      EXPECT_EQ(QToolTip::palette().color(group, colourRole), palette.color(group, colourRole))
          << roleName(group, colourRole);
    }
  }
  // Under a style sheet the application's style is the sheet's; its own shows without one.
  const QString sheet = qApp->styleSheet();
  EXPECT_FALSE(sheet.isEmpty());
  qApp->setStyleSheet(QString());
  const auto* style = dynamic_cast<const AppWidgetStyle*>(QApplication::style());
  // The name is read while the sheet is off, and a failed cast yields an empty name instead of a
  // null dereference. The sheet goes back before the expectations, so later tests find the
  // application themed again.
  const QString base = style != nullptr ? style->baseStyle()->name() : QString();
  qApp->setStyleSheet(sheet);
  EXPECT_NE(style, nullptr) << "the app's own style";
  EXPECT_EQ(base, QStringLiteral("fusion"));
}

// Text starts at the app's size, and a size a widget sets for itself is the size it draws at.
TEST(ThemePaletteTest, TextHasTheAppsSizeUnlessAWidgetSetsItsOwn) {
  QLabel plain(QStringLiteral("最佳合照"));
  QLabel title(QStringLiteral("最佳合照"));
  QFont large = title.font();
  large.setPixelSize(22);
  title.setFont(large);
  // A widget is normally polished when first shown. These labels are never shown, so the style and
  // sheet must be applied by hand before their fonts are read.
  plain.ensurePolished();
  title.ensurePolished();
  EXPECT_EQ(plain.font().pixelSize(), 14);
  EXPECT_EQ(title.font().pixelSize(), 22);
  EXPECT_GT(title.sizeHint().height(), plain.sizeHint().height());
}

struct PalettePair {
  const char* name;
  QPalette::ColorGroup group;
  QPalette::ColorRole text;
  QPalette::ColorRole background;
  double required;
};

// What Qt's widgets draw with which: each text role over the backgrounds it is drawn on.
TEST(ThemePaletteTest, TextRolesStandOutFromTheirBackgrounds) {
  const PalettePair pairs[] = {
      {"window text", QPalette::Active, QPalette::WindowText, QPalette::Window, kTextContrast},
      {"text", QPalette::Active, QPalette::Text, QPalette::Base, kTextContrast},
      {"text on alternate rows", QPalette::Active, QPalette::Text, QPalette::AlternateBase, kTextContrast},
      {"button text", QPalette::Active, QPalette::ButtonText, QPalette::Button, kTextContrast},
      {"selected text", QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, kTextContrast},
      {"selected text, window inactive", QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight,
       kTextContrast},
      {"tool tip", QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, kTextContrast},
      {"link on a page", QPalette::Active, QPalette::Link, QPalette::Window, kTextContrast},
      {"link in a field", QPalette::Active, QPalette::Link, QPalette::Base, kTextContrast},
      {"visited link", QPalette::Active, QPalette::LinkVisited, QPalette::Base, kTextContrast},
      {"bright text", QPalette::Active, QPalette::BrightText, QPalette::Dark, kTextContrast},
      {"placeholder", QPalette::Active, QPalette::PlaceholderText, QPalette::Base, kSteppedBackContrast},
      {"disabled window text", QPalette::Disabled, QPalette::WindowText, QPalette::Window, kSteppedBackContrast},
      {"disabled text", QPalette::Disabled, QPalette::Text, QPalette::Base, kSteppedBackContrast},
      {"disabled button text", QPalette::Disabled, QPalette::ButtonText, QPalette::Button, kSteppedBackContrast},
      {"disabled selected text", QPalette::Disabled, QPalette::HighlightedText, QPalette::Highlight,
       kSteppedBackContrast},
      {"disabled placeholder", QPalette::Disabled, QPalette::PlaceholderText, QPalette::Base, kSteppedBackContrast},
  };
  const QPalette palette = appPalette();
  for (const PalettePair& pair : pairs) {
    const QColor background = palette.color(pair.group, pair.background);
    // relativeLuminance ignores alpha, so a translucent text must be blended first.
    // Half-transparent black on white would otherwise count as 21, while what is seen reaches only
    // about 3.98.
    const QColor text = blendedOver(palette.color(pair.group, pair.text), background);
    EXPECT_GE(contrastRatio(text, background), pair.required) << pair.name;
  }
}

}  // namespace
}  // namespace theme_test
