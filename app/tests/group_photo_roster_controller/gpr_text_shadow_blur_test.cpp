// The text shadow's blur: how far a small square spreads and how evenly, a plain area kept inside and faded at the
// layer's edges, rows padded past the layer's width, and radii too small to blur.
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

#include "group_photo_roster/controller/gpr_text_shadow_blur.h"

namespace gpr_text_shadow_blur_test {
namespace {

constexpr QRgb kTransparent = 0;

// A layer of `width` × `height` whose rows are `padding` pixels longer than the layer, over `storage`.
QImage paddedLayer(std::vector<QRgb>& storage, int width, int height, int padding) {
  const int stride = width + padding;
  storage.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), kTransparent);
  return QImage(reinterpret_cast<uchar*>(storage.data()), width, height, stride * 4,
                QImage::Format_ARGB32_Premultiplied);
}

QRgb at(const QImage& layer, int x, int y) { return reinterpret_cast<const QRgb*>(layer.constScanLine(y))[x]; }

TEST(GprTextShadowBlur, ASquareSpreadsEvenlyThreeWindowsFarAndNoFurther) {
  for (const int padding : {0, 7}) {
    SCOPED_TRACE(padding);
    std::vector<QRgb> storage;
    QImage layer = paddedLayer(storage, 61, 41, padding);
    const int cx = 30;
    const int cy = 20;
    for (int y = cy - 2; y <= cy + 2; ++y) {
      for (int x = cx - 2; x <= cx + 2; ++x) reinterpret_cast<QRgb*>(layer.scanLine(y))[x] = qRgba(255, 255, 255, 255);
    }
    gprBlurTextShadow(layer, 8);  // windows of 9 pixels: three of them reach 12 pixels past the square
    const int reach = 2 + 12;
    for (int y = 0; y < layer.height(); ++y) {
      for (int x = 0; x < layer.width(); ++x) {
        const QRgb p = at(layer, x, y);
        ASSERT_EQ(p, at(layer, 2 * cx - x, y)) << x << "," << y << " mirrored left to right";
        if (2 * cy - y >= 0 && 2 * cy - y < layer.height()) {
          ASSERT_EQ(p, at(layer, x, 2 * cy - y)) << x << "," << y << " mirrored top to bottom";
        }
        ASSERT_EQ(qRed(p), qAlpha(p)) << "white stays white, premultiplied";
        ASSERT_EQ(qBlue(p), qAlpha(p));
        if (std::abs(x - cx) > reach || std::abs(y - cy) > reach) {
          ASSERT_EQ(p, kTransparent) << x << "," << y;
        }
      }
    }
    EXPECT_GT(qAlpha(at(layer, cx, cy)), qAlpha(at(layer, cx + 4, cy)));
    EXPECT_GT(qAlpha(at(layer, cx + 4, cy)), qAlpha(at(layer, cx + 8, cy)));
    EXPECT_GT(qAlpha(at(layer, cx + 10, cy)), 0) << "the rows reach far";
    EXPECT_GT(qAlpha(at(layer, cx, cy + 10)), 0) << "the columns are blurred too";
    for (int i = 0; i < padding; ++i) {
      EXPECT_EQ(storage[static_cast<std::size_t>(cy) * (61 + padding) + 61 + i], kTransparent) << "past the row";
    }
  }
}

TEST(GprTextShadowBlur, APlainAreaKeepsItsColourInsideAndFadesAtTheLayersEdges) {
  QImage layer(80, 50, QImage::Format_ARGB32_Premultiplied);
  const QRgb plain = qRgba(40, 80, 120, 200);
  layer.fill(plain);
  gprBlurTextShadow(layer, 6);  // windows of 7: the edge's fade reaches 9 pixels in
  EXPECT_EQ(at(layer, 40, 25), plain);
  EXPECT_EQ(at(layer, 9, 9), plain);
  EXPECT_EQ(at(layer, 70, 40), plain);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 25}, {79, 25}, {40, 0}, {40, 49}}) {
    EXPECT_LT(qAlpha(at(layer, x, y)), qAlpha(plain)) << x << "," << y;
    EXPECT_GT(qAlpha(at(layer, x, y)), 0) << x << "," << y;
  }
  EXPECT_LT(qAlpha(at(layer, 0, 0)), qAlpha(at(layer, 0, 25))) << "a corner loses most";
}

TEST(GprTextShadowBlur, RadiiUnderOneAndEmptyLayersAreLeftAsTheyAre) {
  for (const double radius : {0.0, 0.9, -3.0}) {
    SCOPED_TRACE(radius);
    QImage layer(9, 9, QImage::Format_ARGB32_Premultiplied);
    layer.fill(kTransparent);
    reinterpret_cast<QRgb*>(layer.scanLine(4))[4] = qRgba(10, 20, 30, 40);
    const QImage before = layer.copy();
    gprBlurTextShadow(layer, radius);
    EXPECT_EQ(layer, before);
  }
  QImage none;
  gprBlurTextShadow(none, 8);
  EXPECT_TRUE(none.isNull());
}

}  // namespace
}  // namespace gpr_text_shadow_blur_test
