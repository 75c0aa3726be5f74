// The crop overlay's hit test, edge and move drags and rotate drags.
#include <gtest/gtest.h>

#include <cmath>

#include "portrait_retouch/page/pr_crop_overlay_geometry.h"

namespace {

// 200 x 150 pixels on screen, with its centre at (200, 175).
const QRectF kScreenRect(QPointF(100, 100), QPointF(300, 250));

TEST(PrCropHitTestTest, CornersThenEdgesThenInsideElseRotate) {
  struct Case {
    QPointF point;
    PrCropHandle handle;
  };
  // Corners are asked first: (110, 100) lies on the top edge too but is only 10 pixels from the
  // corner, while 20 pixels along it is Top. (115, 115) is 15 pixels from both edges and so
  // Inside; 5 pixels outside the left edge still grabs it, 20 pixels outside rotates.
  const Case cases[] = {
      {{110, 100}, PrCropHandle::TopLeft},     {{120, 100}, PrCropHandle::Top},
      {{115, 115}, PrCropHandle::Inside},      {{95, 175}, PrCropHandle::Left},
      {{80, 175}, PrCropHandle::Rotate},       {{300, 250}, PrCropHandle::BottomRight},
      {{290, 108}, PrCropHandle::TopRight},    {{200, 260}, PrCropHandle::Bottom},
      {{310, 175}, PrCropHandle::Right},       {{108, 245}, PrCropHandle::BottomLeft},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prCropHitTest(c.point, kScreenRect), c.handle) << c.point.x() << "," << c.point.y();
  }
  EXPECT_EQ(prCropHandleCursor(PrCropHandle::Inside), Qt::SizeAllCursor);
  EXPECT_EQ(prCropHandleCursor(PrCropHandle::Rotate), Qt::BlankCursor);
  EXPECT_EQ(prCropHandleCursor(PrCropHandle::None), Qt::ArrowCursor);
}

TEST(PrCropDragTest, EdgesStopShortOfTheirPartnerAndAtThePhoto) {
  const PrCropRect start{0.2, 0.2, 0.6, 0.8};
  // Drag distances are fractions of the photo. Left would land on 1.2 but has to stay
  // kPrCropMinSize before the right edge at 0.6; dragged the other way it stops at 0.
  EXPECT_DOUBLE_EQ(prCropDragRect(PrCropHandle::Left, start, 1, 0).left, 0.6 - kPrCropMinSize);
  EXPECT_DOUBLE_EQ(prCropDragRect(PrCropHandle::Left, start, -1, 0).left, 0.0);
  EXPECT_DOUBLE_EQ(prCropDragRect(PrCropHandle::Right, start, -1, 0).right, 0.2 + kPrCropMinSize);
  EXPECT_DOUBLE_EQ(prCropDragRect(PrCropHandle::Bottom, start, 0, 1).bottom, 1.0);
  // A corner moves its two edges independently and leaves the opposite corner where it was.
  const PrCropRect corner = prCropDragRect(PrCropHandle::TopLeft, start, 0.1, -0.1);
  EXPECT_NEAR(corner.left, 0.3, 1e-12);
  EXPECT_NEAR(corner.top, 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(corner.right, 0.6);
  EXPECT_DOUBLE_EQ(corner.bottom, 0.8);
  // Rotating works on the angle, so the rectangle must come back exactly equal, without rounding.
  EXPECT_EQ(prCropDragRect(PrCropHandle::Rotate, start, 0.3, 0.3), start);
}

TEST(PrCropDragTest, ARectangleBelowTheMinimumStaysInsideThePhoto) {
  // Only 0.02 on each side, less than kPrCropMinSize. The usual limits then leave the photo: Left
  // could go no further than 0.02 - 0.05 = -0.03, and Bottom no less than 0.98 + 0.05 = 1.03.
  const PrCropRect narrow{0.0, 0.98, 0.02, 1.0};
  const struct {
    PrCropHandle handle;
    double dx;
    double dy;
  } drags[] = {{PrCropHandle::Left, 0.5, 0}, {PrCropHandle::Top, 0, 0.5}, {PrCropHandle::Bottom, 0, -0.5},
               {PrCropHandle::Right, -0.5, 0}, {PrCropHandle::TopLeft, 0.3, 0.3}};
  for (const auto& drag : drags) {
    const PrCropRect r = prCropDragRect(drag.handle, narrow, drag.dx, drag.dy);
    for (double v : {r.left, r.top, r.right, r.bottom}) {
      EXPECT_FALSE(std::isnan(v));
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 1.0);
    }
    // Only the order of the edges is required here, not the minimum size.
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
  }
}

TEST(PrCropDragTest, AMovedRectangleKeepsItsSizeAndSlidesAlongAnEdge) {
  // The width of 0.4 allows left to reach 0.6 at most, so the 1 asked for is cut there. The
  // vertical move of 0.1 is limited on its own and goes through in full.
  const PrCropRect moved = prCropDragRect(PrCropHandle::Inside, {0.2, 0.2, 0.6, 0.8}, 1, 0.1);
  EXPECT_DOUBLE_EQ(moved.left, 0.6);
  EXPECT_DOUBLE_EQ(moved.right, 1.0);
  EXPECT_DOUBLE_EQ(moved.top, 0.3);
  EXPECT_NEAR(moved.bottom - moved.top, 0.6, 1e-12);
}

TEST(PrCropRotateTest, RightToBelowAddsNinetyAndWraps) {
  const QPointF centre(200, 175);
  // Screen y grows downwards, so going from right of the centre to below it is clockwise and
  // counts as +90.
  EXPECT_NEAR(prCropRotateAngle(0, {300, 175}, {200, 275}, centre), 90, 1e-9);
  // 170 + 90 = 260 wraps to -100; the reverse drag below gives -170 - 90 = -260, which wraps to
  // 100.
  EXPECT_NEAR(prCropRotateAngle(170, {300, 175}, {200, 275}, centre), -100, 1e-9);
  EXPECT_NEAR(prCropRotateAngle(-170, {200, 275}, {300, 175}, centre), 100, 1e-9);
}

}  // namespace
