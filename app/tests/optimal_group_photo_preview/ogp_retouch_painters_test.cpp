// The retouch tools' small painters on offscreen images.
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ogp_preview_test_images.h"
#include "optimal_group_photo/preview/ogp_retouch_painters.h"

namespace {

template <typename Draw>
QImage ogpTestTransparentCanvas(int width, int height, Draw draw) {
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  draw(painter);
  painter.end();
  return canvas;
}

TEST(OgpRetouchPaintersTest, BrushTipsAreSolidWhenHardAndFadeLinearlyWhenSoft) {
  const QImage hard = ogpTestTransparentCanvas(41, 41, [](QPainter& p) { ogpPaintBrushTip(p, {20.5, 20.5}, 20, 1); });
  for (const int x : {20, 30, 38}) EXPECT_EQ(hard.pixel(x, 20), qRgba(255, 255, 255, 255)) << x;
  EXPECT_EQ(qAlpha(hard.pixel(0, 0)), 0);
  const QImage soft = ogpTestTransparentCanvas(41, 41, [](QPainter& p) { ogpPaintBrushTip(p, {20.5, 20.5}, 20, 0); });
  EXPECT_GE(qAlpha(soft.pixel(20, 20)), 245);
  // Halfway out (pixel 30 lies 10 from the centre) half the alpha, near the rim almost none.
  EXPECT_NEAR(qAlpha(soft.pixel(30, 20)), 128, 8);
  EXPECT_NEAR(qAlpha(soft.pixel(35, 20)), 64, 8);
  EXPECT_LT(qAlpha(soft.pixel(39, 20)), 20);
}

TEST(OgpRetouchPaintersTest, BrushTipRadiusIsAShareOfTheShorterSide) {
  const std::vector<std::pair<double, double>> cases{{1, 20}, {0.5, 10}, {0.01, 2}, {3, 20}};
  for (const auto& [fraction, radius] : cases)
    EXPECT_DOUBLE_EQ(ogpBrushTipRadius(QSizeF(60, 40), fraction), radius) << fraction;
}

TEST(OgpRetouchPaintersTest, ProtectionRegionsAreClippedAtThePhotosEdge) {
  // The photo is scrolled half out of the view: its content rectangle starts at x 50.
  const OgpEraserProtectionPaint paint{{{OgpEraserProtectionShape::rect, QRectF(30, 10, 40, 20)},
                                        {OgpEraserProtectionShape::ellipse, QRectF(60, 40, 30, 20)}},
                                       QRectF(50, 0, 100, 100)};
  const QImage out = ogpTestTransparentCanvas(120, 80, [&](QPainter& p) { ogpPaintEraserProtections(p, paint); });
  EXPECT_EQ(qAlpha(out.pixel(40, 20)), 0);  // left of the photo
  const QRgb inside = out.pixel(60, 20);
  EXPECT_NEAR(qAlpha(inside), 0.18 * 255, 2);
  EXPECT_GT(qAlpha(out.pixel(69, 20)), 150);  // the outline
  EXPECT_NEAR(qAlpha(out.pixel(75, 50)), 0.18 * 255, 2);  // the ellipse's middle
  EXPECT_EQ(qAlpha(out.pixel(60, 40)), 0);  // the ellipse's box corner
  // No regions draw nothing at all, even without a clip.
  const QImage none = ogpTestTransparentCanvas(120, 80, [](QPainter& p) { ogpPaintEraserProtections(p, {}); });
  EXPECT_EQ(none, ogpTestTransparentCanvas(120, 80, [](QPainter&) {}));
}

TEST(OgpRetouchPaintersTest, TheRepaintSelectionIsGreenAndClipped) {
  const QImage out = ogpTestTransparentCanvas(100, 60, [](QPainter& p) {
    ogpPaintAiInpaintSelection(p, {QRectF(10, 10, 60, 40), QRectF(0, 0, 40, 60)});
  });
  EXPECT_NEAR(qAlpha(out.pixel(20, 30)), 0.22 * 255, 2);
  EXPECT_NEAR(qGreen(out.pixel(20, 30)), qAlpha(out.pixel(20, 30)) * 0xE6 / 255.0, 1);
  EXPECT_EQ(qAlpha(out.pixel(50, 30)), 0);
  EXPECT_EQ(qAlpha(ogpTestTransparentCanvas(100, 60, [](QPainter& p) {
              ogpPaintAiInpaintSelection(p, {std::nullopt, QRectF(0, 0, 40, 60)});
            }).pixel(20, 30)),
            0);
}

TEST(OgpRetouchPaintersTest, TheDashedBorderAlternatesDashesAndGaps) {
  const QImage out =
      ogpTestTransparentCanvas(56, 56, [](QPainter& p) { ogpPaintDashedBorder(p, QSizeF(56, 56), Qt::white); });
  // Along the straight top edge the lit run lengths are dashes, separated by gaps.
  std::vector<int> lit;
  for (int x = 6; x < 50; ++x) lit.push_back(qAlpha(out.pixel(x, 0)) > 60 ? 1 : 0);
  int changes = 0;
  for (std::size_t i = 1; i < lit.size(); ++i) changes += lit[i] != lit[i - 1];
  EXPECT_GE(changes, 8);  // 44 pixels hold about six periods of 7
  EXPECT_EQ(qAlpha(out.pixel(28, 28)), 0);
}

TEST(OgpRetouchPaintersTest, ShapeIconsAreInsetByTwelve) {
  const auto draw = [](OgpEraserProtectionShape shape) {
    return ogpTestTransparentCanvas(44, 44, [&](QPainter& p) { ogpPaintShapeIcon(p, QSizeF(44, 44), shape, Qt::white); });
  };
  const QImage rect = draw(OgpEraserProtectionShape::rect);
  const QImage ellipse = draw(OgpEraserProtectionShape::ellipse);
  EXPECT_GT(qAlpha(rect.pixel(12, 22)), 100);
  EXPECT_EQ(qAlpha(rect.pixel(8, 22)), 0);
  EXPECT_EQ(qAlpha(rect.pixel(22, 22)), 0);
  EXPECT_GT(qAlpha(rect.pixel(12, 14)), 100);  // the rectangle's side just below its rounded corner
  EXPECT_EQ(qAlpha(ellipse.pixel(12, 14)), 0);  // well outside the ellipse
  EXPECT_GT(qAlpha(ellipse.pixel(12, 22)), 100);
}

}  // namespace
