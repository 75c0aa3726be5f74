// A closed-eye tile's photo is resampled by vectors four pixels at a time with a scalar tail; every pixel of a
// tile drawn ahead must be the bilinear sample a single pixel's arithmetic gives: a broken lane, tail, weight
// or column pick shows as a wrong pixel. The thumbnails are noise, so each pixel differs from its neighbours.
// The grid keeps the rounded corners' quarters of one pixel ratio; a tile cut with them must be the tile cut
// with quarters drawn for it, also when the kept ones are of another pixel ratio.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

#include "page/eye_detection/eye_detection_tile_painter.h"

namespace {

struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;  // of the second, 0 to 256
};

// Where picture pixel `k` of `count` samples a source line of `sourceCount`, the cover fit centred.
Tap tapOf(int k, int count, int sourceCount, double scale) {
  const double at = std::clamp((k + 0.5 - count / 2.0) / scale + sourceCount / 2.0 - 0.5, 0.0, sourceCount - 1.0);
  const int first = int(at);
  return {first, std::min(first + 1, sourceCount - 1), int(std::lround((at - first) * 256))};
}

int mixChannel(int a, int b, int weight) { return (a * (256 - weight) + b * weight) / 256; }

// One picture pixel from the four source pixels around its sample: the two lines mixed, then the columns.
QRgb expectedPixel(const QImage& source, int x, int y, QSize size) {
  const double scale = std::max(double(size.width()) / source.width(), double(size.height()) / source.height());
  const Tap column = tapOf(x, size.width(), source.width(), scale);
  const Tap row = tapOf(y, size.height(), source.height(), scale);
  const auto at = [&](int sx, int sy) { return source.pixel(sx, sy); };
  int channels[4];
  for (int c = 0; c < 4; ++c) {
    const auto channel = [c](QRgb pixel) { return int((pixel >> (8 * c)) & 0xFF); };
    const int left = mixChannel(channel(at(column.first, row.first)), channel(at(column.first, row.second)), row.weight);
    const int right =
        mixChannel(channel(at(column.second, row.first)), channel(at(column.second, row.second)), row.weight);
    channels[c] = mixChannel(left, right, column.weight);
  }
  return QRgb(channels[0] | channels[1] << 8 | channels[2] << 16 | quint32(channels[3]) << 24);
}

QImage noise(QSize size, quint32 seed) {
  QImage image(size, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
  return image;
}

struct CoverCase {
  const char* name;
  QSize thumbnail;
  QSize tile;
  qreal pixelRatio;
};

class EyeTileCoverTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(EyeTileCoverTest, EveryPixelIsTheBilinearSampleOfItsPlace) {
  const CoverCase& shape = GetParam();
  const QImage thumbnail = noise(shape.thumbnail, quint32(shape.tile.width() * 131 + shape.thumbnail.width()));
  const QImage prepared = prepareEyeTile(thumbnail, EyeTileMarks{}, shape.tile, shape.pixelRatio, nullptr).toImage();
  const QSize device = (QSizeF(shape.tile) * shape.pixelRatio).toSize();
  ASSERT_EQ(prepared.size(), device);
  // The rounded corners are cut from the picture afterwards; everything else is the resampled photo.
  const int corner = device.width() >= 8 * shape.pixelRatio && device.height() >= 8 * shape.pixelRatio
                         ? int(std::ceil(4 * shape.pixelRatio))
                         : 0;
  const auto inCorner = [&](int x, int y) {
    const bool nearX = x < corner || x >= device.width() - corner;
    const bool nearY = y < corner || y >= device.height() - corner;
    return nearX && nearY;
  };
  int wrong = 0;
  QString first;
  for (int y = 0; y < device.height(); ++y) {
    for (int x = 0; x < device.width(); ++x) {
      if (inCorner(x, y)) continue;
      const QRgb expected = expectedPixel(thumbnail, x, y, device);
      const QRgb shown = prepared.pixel(x, y);
      if (shown == expected) continue;
      if (wrong++ == 0)
        first = QStringLiteral("(%1, %2): %3 for %4").arg(x).arg(y).arg(shown, 8, 16).arg(expected, 8, 16);
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EyeTileCoverTest,
    ::testing::Values(CoverCase{"GridThumbnail", {400, 267}, {150, 150}, 1.0},
                      CoverCase{"NarrowTileAtTwiceTheDensity", {400, 300}, {143, 150}, 2.0},
                      CoverCase{"UprightThumbnail", {267, 400}, {141, 150}, 1.0},
                      CoverCase{"SmallerThanTheTile", {97, 61}, {150, 150}, 1.0},
                      CoverCase{"TinyThumbnail", {2, 3}, {13, 11}, 1.5},
                      CoverCase{"ThreeColumns", {400, 267}, {3, 150}, 1.0},
                      CoverCase{"SevenColumnsOneLine", {400, 267}, {7, 1}, 1.0},
                      CoverCase{"OnePixelWideThumbnail", {1, 40}, {10, 9}, 1.0}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

struct CornersCase {
  const char* name;
  qreal kept;  // the pixel ratio of the quarters the grid holds
  qreal tile;  // the pixel ratio the tile is drawn at
};

class EyeTileCornersTest : public ::testing::TestWithParam<CornersCase> {};

TEST_P(EyeTileCornersTest, KeptCornersCutTheTileAsCornersDrawnForIt) {
  const QImage thumbnail = noise({400, 267}, 7);
  const EyeTileCorners kept = EyeTileCorners::of(GetParam().kept);
  const QImage withKept =
      prepareEyeTile(thumbnail, EyeTileMarks{}, {150, 150}, GetParam().tile, nullptr, &kept).toImage();
  const QImage drawnHere = prepareEyeTile(thumbnail, EyeTileMarks{}, {150, 150}, GetParam().tile, nullptr).toImage();
  ASSERT_EQ(withKept.size(), drawnHere.size());
  EXPECT_EQ(withKept, drawnHere);
  EXPECT_EQ(qAlpha(withKept.pixel(0, 0)), 0) << "the corner outside the radius is cleared";
  EXPECT_EQ(qAlpha(withKept.pixel(withKept.width() - 1, withKept.height() - 1)), 0);
  EXPECT_EQ(qAlpha(withKept.pixel(withKept.width() / 2, 0)), 255) << "the edge between the corners is kept";
}

INSTANTIATE_TEST_SUITE_P(Ratios, EyeTileCornersTest,
                         ::testing::Values(CornersCase{"SameRatio", 1.0, 1.0}, CornersCase{"SameHighRatio", 2.0, 2.0},
                                           CornersCase{"KeptAtOneDrawnAtTwo", 1.0, 2.0},
                                           CornersCase{"KeptAtTwoDrawnAtOneAndAHalf", 2.0, 1.5}),
                         [](const ::testing::TestParamInfo<CornersCase>& info) { return std::string(info.param.name); });

}  // namespace
