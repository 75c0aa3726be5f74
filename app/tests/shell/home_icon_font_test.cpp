// The app's icon set: names, colours written into the SVG, view boxes and rendering.
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "page/component/icon_font/icon_documents.h"
#include "page/component/icon_font/icon_font.h"

namespace {

// Checks the icon set at three levels: the names and their positions, the SVG text built for an
// icon, and the rendered pixels. The text checks rest on fillsOf, which lists the fill attributes
// in document order with duplicates kept, so the list's length gives the number of painted paths
// and a set made from it gives the distinct colours. The rendering tests look at single pixels, so
// they depend on the icon's shape only loosely.
QStringList fillsOf(const QString& svg) {
  QStringList fills;
  const QRegularExpression fill(QStringLiteral("fill=\"([^\"]*)\""));
  for (auto match = fill.globalMatch(svg); match.hasNext();) fills << match.next().captured(1);
  return fills;
}

TEST(IconNames, FiftyEightDistinctNamesInDeclarationOrder) {
  QSet<QString> names;
  // The cast relies on the enumerators running without gaps from 0 to kIconCount - 1. Two icons
  // sharing a name would make the set smaller than the number of icons.
  for (int index = 0; index < kIconCount; ++index) names.insert(iconNameOf(static_cast<IconNames>(index)));
  EXPECT_EQ(names.size(), 58);
  EXPECT_EQ(iconNameOf(IconNames::chushimaoxian), QStringLiteral("chushimaoxian"));
  EXPECT_EQ(static_cast<int>(IconNames::zhongzi), 1);
  // The fixed positions 1, 33 and 55 reveal an insertion or a move: an icon added before beta
  // would shift it to 34.
  EXPECT_EQ(static_cast<int>(IconNames::beta), 33);
  EXPECT_EQ(static_cast<int>(IconNames::a_tuxiangchaofen_2), 55);
  EXPECT_EQ(iconNamesText(IconNames::zhongzi), QStringLiteral("IconNames.zhongzi"));
}

TEST(IconFont, GetIconNamesMapsTextToIconsAndPassesEverythingElseThrough) {
  // The result holds either an icon or a text, and std::get throws on the wrong one, so these
  // lines check the kind of answer as well as its value.
  EXPECT_EQ(std::get<IconNames>(IconFont::getIconNames(QStringLiteral("zhongzi"))), IconNames::zhongzi);
  EXPECT_EQ(std::get<IconNames>(IconFont::getIconNames(QStringLiteral("a_renlianfenpian_2"))),
            IconNames::a_renlianfenpian_2);
  EXPECT_EQ(std::get<QString>(IconFont::getIconNames(QStringLiteral("nothing"))), QStringLiteral("nothing"));
  EXPECT_EQ(IconFont::getIconNames(IconNames::beta), IconNames::beta);
}

TEST(IconFont, GetColorPrefersANonEmptyRequest) {
  const QString fallback = QStringLiteral("#979797");
  EXPECT_EQ(IconFont::getColor(std::nullopt, fallback), fallback);
  EXPECT_EQ(IconFont::getColor(QString(), fallback), fallback) << "an empty colour is no colour";
  // The colour text is handed on as it is, so a colour name works as well as a hex value.
  EXPECT_EQ(IconFont::getColor(QStringLiteral("white"), fallback), QStringLiteral("white"));
}

TEST(IconFont, DocumentsKeepTheirPathCountsAndDefaultFills) {
  struct Case {
    IconNames name;
    // The count includes repeated colours while the set below holds distinct ones: kuaisuxuanpian
    // has 4 fills in 2 colours. Together they notice a lost path and a changed colour.
    int paths;
    QSet<QString> fills;
    int viewBoxWidth;
  };
  const Case cases[] = {
      {IconNames::zhongzi, 3, {QStringLiteral("#5055BE")}, 1024},
      {IconNames::bangzhuzhongxin, 1, {QStringLiteral("#575B66")}, 1024},
      {IconNames::kuaisuxuanpian, 4, {QStringLiteral("#979797"), QStringLiteral("#616161")}, 1024},
      {IconNames::kuaisuxuanpian_2, 4, {QStringLiteral("#008B2D"), QStringLiteral("#00E64B")}, 1024},
      {IconNames::hezhaohuanlian_2, 4, {QStringLiteral("#008B2D"), QStringLiteral("#00E64B")}, 1024},
      {IconNames::tuxiangchaofen, 9, {QStringLiteral("#616161"), QStringLiteral("#8E8E8E")}, 1024},
      {IconNames::a_tuxiangchaofenbeifen_2, 9, {QStringLiteral("#919191"), QStringLiteral("#C6C6C6")}, 1024},
      {IconNames::yasuo_tool, 2, {QStringLiteral("#FFFFFF")}, 1387},
      {IconNames::beta, 2, {QStringLiteral("#FF9429"), QStringLiteral("#FFFFFF")}, 1792},
      {IconNames::flag_cancel, 2, {QStringLiteral("#979797")}, 1024},
  };
  for (const Case& c : cases) {
    // No colour is requested, so the fills are the ones the document itself brings.
    const QString svg = IconFont::svgText(c.name, std::nullopt);
    const QStringList fills = fillsOf(svg);
    EXPECT_EQ(fills.size(), c.paths) << iconNameOf(c.name).toStdString();
    EXPECT_EQ(QSet<QString>(fills.begin(), fills.end()), c.fills) << iconNameOf(c.name).toStdString();
    // The height is 1024 in each of these documents and only the width varies; beta, for example,
    // must contain "0 0 1792 1024".
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 %1 1024\"").arg(c.viewBoxWidth)));
  }
  // Goes through the whole set, not just the table: an icon without a path would draw nothing, and
  // 9 is the largest count, which tuxiangchaofen reaches.
  for (int index = 0; index < kIconCount; ++index) {
    const auto paths = iconDocument(static_cast<IconNames>(index)).paths.size();
    EXPECT_GE(paths, 1u);
    EXPECT_LE(paths, 9u);
  }
}

TEST(IconFont, AColourPaintsEveryPath) {
  // This icon has four paths in two greens by default. One requested colour replaces both, so four
  // equal fills are expected and no default may remain.
  const QStringList white = fillsOf(IconFont::svgText(IconNames::kuaisuxuanpian_2, QStringLiteral("#FFFFFF")));
  EXPECT_EQ(white, QStringList(4, QStringLiteral("#FFFFFF")));
  EXPECT_EQ(fillsOf(IconFont::svgText(IconNames::beta, QStringLiteral("white"))), QStringList(2, QStringLiteral("white")));
}

TEST(IconFont, RendersTheColourAskedAndCentresAWideIcon) {
  const QImage green = IconFont::render(IconNames::pintu, QStringLiteral("#00E64B"), 32).toImage();
  ASSERT_EQ(green.size(), QSize(32, 32));
  // Without this flag an image that came out fully transparent would pass, since the loop would
  // find no pixel to compare.
  bool sawGreen = false;
  for (int y = 0; y < green.height(); ++y)
    for (int x = 0; x < green.width(); ++x) {
      const QColor pixel = green.pixelColor(x, y);
      // Pixels on smoothed edges are partly transparent and their colour may be rounded, so only
      // fully opaque ones are compared.
      if (pixel.alpha() == 255) {
        sawGreen = true;
        EXPECT_EQ(pixel.rgb(), QColor(0x00, 0xE6, 0x4B).rgb());
      }
    }
  EXPECT_TRUE(sawGreen);
  // 1792 × 1024 fitted to 64 wide is about 37 high, centred: the top and bottom rows stay empty.
  const QImage beta = IconFont::render(IconNames::beta, std::nullopt, 64).toImage();
  const auto rowEmpty = [&beta](int y) {
    for (int x = 0; x < beta.width(); ++x)
      if (beta.pixelColor(x, y).alpha() != 0) return false;
    return true;
  };
  // 64 × 1024 / 1792 is about 36.6 rows, which leaves about 13.7 free above and below; rows 0 and
  // 63 lie in those margins and row 32 crosses the icon.
  EXPECT_TRUE(rowEmpty(0));
  EXPECT_TRUE(rowEmpty(63));
  EXPECT_FALSE(rowEmpty(32));
  const QImage doubled = IconFont::render(IconNames::zhongzi, std::nullopt, 20, 2).toImage();
  // The size is given in logical pixels: 20 at a ratio of 2 makes an image of 40 × 40 device
  // pixels.
  EXPECT_EQ(doubled.size(), QSize(40, 40));
}

}  // namespace
