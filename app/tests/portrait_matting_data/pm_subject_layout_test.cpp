// The subject layout's geometry: opaque bounds of a preview, the corner handles' reach, the scale's range,
// the foreground hit test, and the layout in the pixels of the composite preview and the export.
#include <gtest/gtest.h>

#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/data/pm_subject_layout.h"

namespace {

// Checks the subject geometry with small hand-made RGBA buffers and round numbers, so every
// expected value can be worked out on paper. The buffers start fully transparent and setAlpha
// raises single pixels, which is enough because bounds and hit test go by alpha. Positions pass
// through three scales: fractions of the preview, content coordinates on screen, and pixels of the
// target image.
QByteArray transparent(int width, int height) { return QByteArray(width * height * 4, '\0'); }

// Alpha is the fourth byte of a pixel: for (5, 7) in a width of 10 that is (7 * 10 + 5) * 4 + 3 =
// 303.
void setAlpha(QByteArray& rgba, int width, int x, int y, int alpha) { rgba[(y * width + x) * 4 + 3] = char(alpha); }

TEST(PmSubjectLayout, OpaqueBoundsFollowAlphaOfTwentyOrMore) {
  QByteArray faint = transparent(10, 10);
  setAlpha(faint, 10, 5, 7, 19);
  QByteArray one = transparent(10, 10);
  setAlpha(one, 10, 5, 7, 20);
  QByteArray two = transparent(10, 10);
  setAlpha(two, 10, 1, 2, 255);
  setAlpha(two, 10, 8, 3, 30);
  struct Case {
    const char* what;
    QByteArray rgba;
    int width, height;
    QRectF bounds;
  };
  // Bounds run to the far edge of the last opaque pixel: column 5 of 10 gives 0.5 to 0.6, and
  // columns 1 to 8 give 0.1 to 0.9. The short buffer has 399 of the 400 bytes needed. Unusable
  // input gives the full unit rectangle, as does an image with nothing opaque.
  const Case cases[] = {
      {"fully transparent", transparent(10, 10), 10, 10, kPmUnitBounds},
      {"alpha below 20", faint, 10, 10, kPmUnitBounds},
      {"one pixel of alpha 20", one, 10, 10, QRectF(QPointF(0.5, 0.7), QPointF(0.6, 0.8))},
      {"two pixels", two, 10, 10, QRectF(QPointF(0.1, 0.2), QPointF(0.9, 0.4))},
      {"a short buffer", one.left(399), 10, 10, kPmUnitBounds},
      {"no width", one, 0, 10, kPmUnitBounds},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    const QRectF bounds = computeOpaqueBoundsNorm(entry.rgba, entry.width, entry.height);
    // QRectF stores a width and adds it to the left edge for right(), so rounding rules out exact
    // comparison.
    EXPECT_NEAR(bounds.left(), entry.bounds.left(), 1e-12);
    EXPECT_NEAR(bounds.top(), entry.bounds.top(), 1e-12);
    EXPECT_NEAR(bounds.right(), entry.bounds.right(), 1e-12);
    EXPECT_NEAR(bounds.bottom(), entry.bounds.bottom(), 1e-12);
  }
}

// Corners count clockwise from the top left. (306, 208) is 6 and 8 away from corner 2 at (300,
// 200), and √(36 + 64) = 10 still counts.
TEST(PmSubjectLayout, CornerHandlesReachTenAndTheLowerIndexWins) {
  const QRectF bounds(100, 100, 200, 100);
  EXPECT_EQ(hitTestCornerHandle(QPointF(90, 100), bounds), 0);
  EXPECT_EQ(hitTestCornerHandle(QPointF(306, 208), bounds), 2);  // exactly 10 away
  EXPECT_EQ(hitTestCornerHandle(QPointF(89.99, 100), bounds), std::nullopt);
  EXPECT_EQ(hitTestCornerHandle(QPointF(200, 150), bounds), std::nullopt);
  const QRectF tiny(0, 0, 4, 4);  // every corner within reach
  // Corner 2 at (4, 4) is nearer, but corner 0 is within reach too and is preferred.
  EXPECT_EQ(hitTestCornerHandle(QPointF(3, 3), tiny), 0);
  // Corner 0 is 13 away and out of reach; corner 1 is 9 away and wins over corner 2 at about 9.8.
  EXPECT_EQ(hitTestCornerHandle(QPointF(13, 0), tiny), 1);
}

TEST(PmSubjectLayout, ScaleStaysWithinItsRangeAndTheOffsetIsFree) {
  const QPointF anchor(0, 0);
  // The scale grows with the distance from the anchor: 1.5 * 20 / 10 = 3. The next two drags would
  // give 100 and 0.001 and are held at 4 and 0.05.
  EXPECT_DOUBLE_EQ(scaleFromCornerDrag(anchor, QPointF(20, 0), QPointF(10, 0), 1.5), 3.0);
  EXPECT_DOUBLE_EQ(scaleFromCornerDrag(anchor, QPointF(1000, 0), QPointF(10, 0), 1.0), 4.0);
  EXPECT_DOUBLE_EQ(scaleFromCornerDrag(anchor, QPointF(0.01, 0), QPointF(10, 0), 1.0), 0.05);
  // A drag that starts almost on the anchor has no usable ratio, so the starting scale is
  // returned.
  EXPECT_DOUBLE_EQ(scaleFromCornerDrag(anchor, QPointF(50, 0), QPointF(0.0005, 0), 1.25), 1.25);
  const PortraitMattingSubjectLayout far{.offset = QPointF(-5000, 9000), .scale = 9};
  EXPECT_EQ(far.clamped().offset, far.offset);
  EXPECT_DOUBLE_EQ(layoutAfterScale(far, 0.01).scale, 0.05);
  // A NaN offset must not pass for the default layout, while tiny deviations like those on the
  // next line do.
  EXPECT_FALSE((PortraitMattingSubjectLayout{.offset = QPointF(std::nan(""), 0), .scale = 1}).isDefault());
  EXPECT_TRUE((PortraitMattingSubjectLayout{.offset = QPointF(0.00005, 0), .scale = 1.00005}).isDefault());
}

TEST(PmSubjectLayout, ForegroundHitOnlyOnOpaquePixelsOfTheFrame) {
  QByteArray rgba = transparent(4, 4);
  setAlpha(rgba, 4, 3, 0, 255);  // the top-right pixel
  const PortraitMattingSubjectLayout layout{.offset = QPointF(10, 0), .scale = 0.5};
  // A content of 200 × 100: the frame is 100 × 50 at (60, 25).
  EXPECT_TRUE(hitTestForegroundAtContent(QPointF(150, 30), layout, rgba, 4, 4, 200, 100));
  // (70, 30) is a tenth of the way across the frame, thus in column 0, which is transparent. The
  // hit above is at nine tenths, in column 3.
  EXPECT_FALSE(hitTestForegroundAtContent(QPointF(70, 30), layout, rgba, 4, 4, 200, 100)) << "a transparent part";
  // The frame spans x from 60 up to but not including 160; y = 25 on the next line is its included
  // top.
  EXPECT_FALSE(hitTestForegroundAtContent(QPointF(160, 30), layout, rgba, 4, 4, 200, 100)) << "right edge excluded";
  EXPECT_TRUE(hitTestForegroundAtContent(QPointF(135, 25), layout, rgba, 4, 4, 200, 100)) << "top edge included";
  EXPECT_FALSE(hitTestForegroundAtContent(QPointF(150, 30), layout, rgba, 0, 4, 200, 100));
}

TEST(PmSubjectLayout, PlacementInTargetPixels) {
  struct Case {
    const char* what;
    PortraitMattingSubjectLayout layout;
    double targetWidth, targetHeight, previewWidth, previewHeight;
    bridge::SubjectPlacement expected;
  };
  const auto placement = [](float x, float y, float scale) {
    bridge::SubjectPlacement value;
    value.offset_x = x;
    value.offset_y = y;
    value.scale = scale;
    return value;
  };
  // Offsets grow by target size over preview size: 4000 / 1000 = 4 turns (10, -5) into (40, -20),
  // and 2000 / 1000 = 2 turns (10, -4) into (20, -8). The scale is a ratio and stays. Without a
  // preview size the offsets pass unchanged.
  const Case cases[] = {
      {"default layout", {}, 4000, 3000, 1000, 750, {}},
      {"export of a 4000 × 3000 photo", {.offset = QPointF(10, -5), .scale = 1.2}, 4000, 3000, 1000, 750,
       placement(40, -20, 1.2f)},
      {"composite shown at half size", {.offset = QPointF(10, -4), .scale = 1}, 2000, 1500, 1000, 750,
       placement(20, -8, 1)},
      {"no preview size", {.offset = QPointF(10, -5), .scale = 1}, 4000, 3000, 0, 0, placement(10, -5, 1)},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    EXPECT_EQ(pmSubjectPlacement(entry.layout, entry.targetWidth, entry.targetHeight, entry.previewWidth,
                                 entry.previewHeight),
              entry.expected);
  }
  const PmImage image{.subjectOffsetX = 3, .subjectOffsetY = 4, .subjectScale = 2};
  const PortraitMattingSubjectLayout layout = PortraitMattingSubjectLayout::of(image);
  EXPECT_EQ(layout.offset, QPointF(3, 4));
  // The rectangle grows about the content's centre: 100 × 50 at scale 2 is 200 × 100, so left is
  // 50 - 100 + 3 = -47 and top 25 - 50 + 4 = -21.
  EXPECT_EQ(layout.subjectRectInContent(100, 50), QRectF(-47, -21, 200, 100));
}

}  // namespace
