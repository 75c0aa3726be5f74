// The face layer's stamped rounded rectangles: for the looks the layer draws (a face box's outline, its
// hovered outline, a translucent label plate) a stamp shows the pixels an antialiased rounded rectangle
// drawn on the same whole-pixel rectangle shows, whether kept whole, drawn in pieces or too small for its
// corners; kept sizes stay bounded and right after they are dropped; a new look is never drawn with an
// old look's stamp.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "group_photo_roster/page/preview/gpr_rounded_rect_stamp.h"
#include "support/image_difference.h"

namespace gpr_rounded_rect_stamp_test {
namespace {

// Every target in the case table below fits inside: the wide plate ends at column 399 and the box
// in pieces at row 264.
constexpr QSize kCanvas(420, 320);

// A background with detail, so that a wrongly blended stamp shows.
QImage background() {
  QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
  // Red steps by 3 a column and green by 2 a row, both wrapping at 256, while blue stays put:
  // pixel (100, 10) has red 300 % 256 = 44 and green 20.
  for (int y = 0; y < kCanvas.height(); ++y)
    for (int x = 0; x < kCanvas.width(); ++x) image.setPixel(x, y, qRgb((x * 3) % 256, (y * 2) % 256, 120));
  return image;
}

// The reference every stamp is measured against: the same look drawn by QPainter itself on a fresh
// background.
QImage drawnDirectly(const GprRoundedRectLook& look, const QRect& target) {
  QImage image = background();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // An outline of 0 needs NoPen, since a QPen of width 0 still draws a one-pixel cosmetic line.
  painter.setPen(look.outline > 0 ? QPen(look.outlineColor, look.outline) : QPen(Qt::NoPen));
  painter.setBrush(look.fill.alpha() > 0 ? QBrush(look.fill) : QBrush(Qt::NoBrush));
  painter.drawRoundedRect(QRectF(target), look.radius, look.radius);
  return image;
}

// Sets no antialiasing hint on the painter, so the stamp has to give smooth edges without the
// caller's help.
QImage stamped(GprRoundedRectStamp& stamp, const QRect& target) {
  QImage image = background();
  QPainter painter(&image);
  stamp.draw(painter, target);
  return image;
}

GprRoundedRectLook boxLook(QColor colour, double outline) {
  return {.radius = 4, .outline = outline, .outlineColor = colour, .fill = Qt::transparent, .devicePixelRatio = 1};
}

GprRoundedRectLook plateLook() {
  // fromRgba keeps the alpha byte, 0x8C = 140 of 255, where a QColor made straight from the number
  // would be opaque.
  return {.radius = 1.35, .outline = 0.9, .outlineColor = Qt::black, .fill = QColor::fromRgba(0x8C000000),
          .devicePixelRatio = 1};
}

TEST(GprRoundedRectStamp, StampsShowWhatARoundedRectangleOnTheSamePixelsShows) {
  struct Case {
    const char* what;
    GprRoundedRectLook look;
    QRect target;
  };
  // The 9 x 7 box cannot hold its corners, as two radii of 4 need 8 rows.
  const Case cases[] = {
      {"a face box kept whole", boxLook(QColor(0x2E, 0xCC, 0x71), 2), QRect(30, 40, 46, 52)},
      {"a hovered box", boxLook(QColor(0xFF, 0x88, 0x88), 2.8), QRect(31, 41, 60, 60)},
      {"a face box in pieces", boxLook(Qt::white, 2), QRect(20, 25, 300, 240)},
      {"a label plate kept whole", plateLook(), QRect(100, 12, 57, 13)},
      {"a wide plate in pieces", plateLook(), QRect(10, 200, 390, 60)},
      {"a box too small for its corners", boxLook(Qt::red, 2), QRect(200, 150, 9, 7)},
      {"a thick outline of a large radius", boxLook(Qt::yellow, 6.5), QRect(40, 60, 120, 90)},
  };
  for (const Case& c : cases) {
    GprRoundedRectStamp stamp(c.look);
    const QImage direct = drawnDirectly(c.look, c.target);
    const QImage shown = stamped(stamp, c.target);
    // Two levels per channel leave room for rounding, since the stamp and the direct drawing blend
    // by different routes.
    EXPECT_LE(test_support::largestChannelDifference(direct, shown), 2) << c.what;
    // Drawn a second time from what was kept: the same again.
    EXPECT_EQ(stamped(stamp, c.target), shown) << c.what;
    EXPECT_NE(shown, background()) << c.what << ": something was drawn";
  }
}

TEST(GprRoundedRectStamp, KeptSizesStayBoundedAndStampsAreRightAfterTheyAreDropped) {
  GprRoundedRectStamp stamp(boxLook(Qt::green, 2));
  const QRect first(12, 12, 40, 30);
  const QImage firstShown = stamped(stamp, first);
  (void)stamped(stamp, first);
  EXPECT_EQ(stamp.wholeSizesKept(), 1u) << "one size drawn twice is kept once";
  // Each pass has its own width, and no height reaches the first target's 30, so no size repeats.
  // Five more sizes than may be kept force some to be dropped.
  for (int i = 0; i < static_cast<int>(GprRoundedRectStamp::kWholeSizesKept) + 5; ++i) {
    const QRect target(10 + i % 20, 10, 20 + i, 20 + i % 7);
    EXPECT_LE(test_support::largestChannelDifference(stamped(stamp, target), drawnDirectly(stamp.look(), target)), 2) << i;
    EXPECT_LE(stamp.wholeSizesKept(), GprRoundedRectStamp::kWholeSizesKept);
  }
  // Exact equality holds whether the first size was still kept or had to be made again.
  EXPECT_EQ(stamped(stamp, first), firstShown);
  const QRect large(10, 10, 200, 150);
  // 200 x 150 is 30000 pixels. Were that within the limit, the size could rightly be kept and the
  // last check would mean nothing.
  ASSERT_GT(large.width() * large.height(), GprRoundedRectStamp::kWholeAreaAtMost);
  const std::size_t before = stamp.wholeSizesKept();
  (void)stamped(stamp, large);
  EXPECT_EQ(stamp.wholeSizesKept(), before) << "a large size is drawn in pieces, not kept";
}

TEST(GprRoundedRectStamp, ANewLookGetsItsOwnStampAndOnlyAFewLooksAreKept) {
  GprRoundedRectStamps stamps;
  const QRect target(30, 30, 50, 50);
  // Halfway down the left edge, clear of the corners. An outline of 2 centred on x = 30 covers
  // columns 29 and 30 fully, so the pixel has the outline's exact colour.
  const QPoint onLeftEdge(30, 55);
  QImage shown = background();
  {
    // The block ends the painter before the image is read and replaced.
    QPainter painter(&shown);
    stamps.stampFor(boxLook(QColor(0x2E, 0xCC, 0x71), 2)).draw(painter, target);
  }
  EXPECT_EQ(shown.pixel(onLeftEdge), 0xFF2ECC71u);
  shown = background();
  {
    QPainter painter(&shown);
    stamps.stampFor(boxLook(QColor(0x8F, 0xF0, 0xB3), 2)).draw(painter, target);
  }
  EXPECT_EQ(shown.pixel(onLeftEdge), 0xFF8FF0B3u) << "the hovered colour, not the kept stamp's";
  EXPECT_EQ(stamps.size(), 2u);
  // Compares addresses: the second request must return the very object of the first, not an equal
  // copy.
  EXPECT_EQ(&stamps.stampFor(boxLook(QColor(0x8F, 0xF0, 0xB3), 2)), &stamps.stampFor(boxLook(QColor(0x8F, 0xF0, 0xB3), 2)));
  EXPECT_EQ(stamps.size(), 2u) << "the same look asked again is the kept stamp";
  const GprRoundedRectStamp* latest = nullptr;
  // Forty looks that differ only in outline, from 1.0 to 4.9. Only the last pointer is compared
  // later, as earlier stamps may have been dropped.
  for (int i = 0; i < 40; ++i) latest = &stamps.stampFor(boxLook(Qt::white, 1 + i * 0.1));
  EXPECT_EQ(stamps.size(), GprRoundedRectStamps::kKept);
  // The width is computed by the loop's own expression, so the double is identical and the look
  // compares equal.
  EXPECT_EQ(&stamps.stampFor(boxLook(Qt::white, 1 + 39 * 0.1)), latest) << "the latest look is among the kept";
  EXPECT_EQ(stamps.size(), GprRoundedRectStamps::kKept);
}

}  // namespace
}  // namespace gpr_rounded_rect_stamp_test
