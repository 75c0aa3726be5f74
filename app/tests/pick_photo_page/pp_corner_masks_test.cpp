// The rounded pictures' corners taken from masks kept for the grid: each picture comes out as its corners
// filled for it alone would make it, and the masks are filled once for each kind of corner.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include "pick_photo/page/grid/pp_corner_masks.h"
#include "pick_photo/page/grid/pp_rounded_picture.h"

namespace {

constexpr double kRadius = 8;
const QColor kGround(0x23, 0x23, 0x27);

// A picture of `size` at `ratio` over a gradient that differs in every corner, drawn on a clear image.
QImage drawnPicture(QSize size, double ratio, PpCornerMasks* masks) {
  const PpRoundedPicture picture = PpRoundedPicture::paint(size, ratio, kRadius, kGround, [size](QPainter& painter) {
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x4A, 0x7B, 0xB7));
    sky.setColorAt(1, QColor(0xE8, 0xC8, 0x9A));
    painter.fillRect(QRect(QPoint(0, 0), size), sky);
  }, masks);
  QImage drawn(picture.pixelSize(), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  drawn.setDevicePixelRatio(ratio);
  QPainter painter(&drawn);
  picture.draw(painter);
  return drawn;
}

TEST(PpCornerMasks, APictureFromKeptMasksIsThePictureWithItsOwnCornersAndEachKindIsFilledOnce) {
  struct Case {
    const char* name;
    QSize first;   // painted first, filling the masks
    QSize second;  // painted next, from the kept masks where its corners are of the same kind
    double ratio;
    int fills;  // masks filled for the two
  };
  const Case cases[] = {
      {"a masonry column: one width, other heights", {300, 200}, {300, 450}, 1.0, 1},
      {"another width at a whole ratio", {300, 200}, {217, 333}, 2.0, 1},
      {"edges at the same place in their last pixel", {300, 200}, {304, 208}, 1.25, 1},
      {"an edge elsewhere in its last pixel", {300, 200}, {301, 200}, 1.5, 2},
      {"a picture too small to share its corners", {300, 200}, {20, 14}, 1.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PpCornerMasks masks;
    EXPECT_EQ(drawnPicture(c.first, c.ratio, &masks), drawnPicture(c.first, c.ratio, nullptr));
    EXPECT_EQ(drawnPicture(c.second, c.ratio, &masks), drawnPicture(c.second, c.ratio, nullptr));
    EXPECT_EQ(masks.filledCount(), c.fills);
  }
}

TEST(PpCornerMasks, MasksForAnotherRatioOrRadiusAreFilledForIt) {
  PpCornerMasks masks;
  const QSize size(300, 200);
  const PpCornerMasks::Masks& atOne = masks.masksFor(size, 1.0, kRadius, 8);
  const QImage topRightAtOne = atOne[1];
  EXPECT_EQ(&masks.masksFor(size, 1.0, kRadius, 8), &atOne);
  EXPECT_EQ(masks.filledCount(), 1);
  // The same corner size, but a shape of another radius or at another ratio.
  const PpCornerMasks::Masks& otherRadius = masks.masksFor(size, 1.0, 7.5, 8);
  EXPECT_NE(otherRadius[1], topRightAtOne);
  EXPECT_EQ(otherRadius[1], PpCornerMasks::fill(size, 1.0, 7.5, 8)[1]);
  const PpCornerMasks::Masks& otherRatio = masks.masksFor(size, 1.1, kRadius, 8);
  EXPECT_EQ(otherRatio[1], PpCornerMasks::fill(size, 1.1, kRadius, 8)[1]);
  EXPECT_EQ(masks.filledCount(), 3);
}

}  // namespace
