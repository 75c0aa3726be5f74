// Region geometry: the orientation tables, rectangles between displayed and stored pixels, MCU alignment,
// the point tests and the block around a face.
#include "image/jpeg/jpeg_region_geometry.h"

#include <gtest/gtest.h>

#include "image/jpeg/jpeg_face_roi.h"

namespace engine {
namespace {

// Checks the arithmetic that links displayed coordinates, stored coordinates and the MCU grid,
// without decoding a picture. Points and rectangles are mapped through the EXIF orientations and
// back, rectangles are widened to whole MCUs, and the last test runs clipping and alignment
// together on the block around a face. Expected values are written out as numbers, except in the
// round trip over this list, which needs no table because the input must come back.
constexpr ExifOrientation kAll[] = {ExifOrientation::Normal,
                                    ExifOrientation::MirrorHorizontal,
                                    ExifOrientation::Rotate180,
                                    ExifOrientation::MirrorVertical,
                                    ExifOrientation::Rotate90CwMirrorHorizontal,
                                    ExifOrientation::Rotate90Cw,
                                    ExifOrientation::Rotate270CwMirrorHorizontal,
                                    ExifOrientation::Rotate270Cw};

// Points are continuous positions, not pixel indices, so a mirror gives 600 − 10 = 590 and not
// 589. For the four orientations that swap the axes the displayed picture is 400 × 600; Rotate90Cw
// takes (10, 20) to (20, 400 − 10).
TEST(OrientationMapping, FollowsTheTableBothWays) {
  // Stored 600 × 400; the displayed point (10, 20).
  struct Case {
    ExifOrientation orientation;
    PointF stored;
  };
  const Case cases[] = {
      {ExifOrientation::Normal, {10, 20}},
      {ExifOrientation::MirrorHorizontal, {590, 20}},
      {ExifOrientation::Rotate180, {590, 380}},
      {ExifOrientation::MirrorVertical, {10, 380}},
      {ExifOrientation::Rotate90CwMirrorHorizontal, {20, 10}},
      {ExifOrientation::Rotate90Cw, {20, 390}},
      {ExifOrientation::Rotate270CwMirrorHorizontal, {580, 390}},
      {ExifOrientation::Rotate270Cw, {580, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(orientation_code(c.orientation));
    const PointF stored = display_to_stored(c.orientation, 600, 400, {10, 20});
    EXPECT_FLOAT_EQ(stored.x, c.stored.x);
    EXPECT_FLOAT_EQ(stored.y, c.stored.y);
    // Goes back from the computed point, so both directions have to agree with each other as well
    // as with the table.
    const PointF back = stored_to_display(c.orientation, 600, 400, stored);
    EXPECT_FLOAT_EQ(back.x, 10);
    EXPECT_FLOAT_EQ(back.y, 20);
  }
}

// A rectangle's far corner becomes its near one when an axis is mirrored, so its size enters the
// sum. Rotate90Cw on 6000 × 4000 gives x = 200 and y = 4000 − 100 − 300 = 3600, with width and
// height swapped. Rotate180 on 600 × 400 gives 600 − 10 − 30 = 560 and 400 − 20 − 40 = 340.
TEST(MapRectToStored, MapsCornersAndClips) {
  struct Case {
    ExifOrientation orientation;
    uint32_t stored_width, stored_height, x, y, width, height;
    StoredRect stored;
  };
  const Case cases[] = {
      {ExifOrientation::Rotate90Cw, 6000, 4000, 100, 200, 300, 400, {200, 3600, 400, 300}},
      {ExifOrientation::Normal, 6000, 4000, 100, 200, 300, 400, {100, 200, 300, 400}},
      {ExifOrientation::Rotate180, 600, 400, 10, 20, 30, 40, {560, 340, 30, 40}},
      {ExifOrientation::Rotate270Cw, 600, 400, 10, 20, 30, 40, {540, 10, 40, 30}},
      // Beyond the picture: clipped to it.
      {ExifOrientation::Normal, 600, 400, 500, 300, 300, 300, {500, 300, 100, 100}},
      // Entirely outside: one pixel at the edge.
      {ExifOrientation::Normal, 600, 400, 700, 10, 10, 10, {700, 10, 1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << orientation_code(c.orientation) << ": " << c.x << "," << c.y);
    const StoredRect r =
        map_rect_to_stored(c.orientation, c.stored_width, c.stored_height, c.x, c.y, c.width, c.height);
    EXPECT_EQ(r, c.stored) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

TEST(MapRectToDisplay, InvertsMapRectToStoredForEveryOrientation) {
  for (const ExifOrientation orientation : kAll) {
    SCOPED_TRACE(orientation_code(orientation));
    // Fits both the 640 × 480 and the turned 480 × 640 picture, so nothing is clipped; a clipped
    // rectangle could not be mapped back to its full size. For Rotate90Cw the stored one is (47,
    // 327, 90 × 120).
    const StoredRect stored = map_rect_to_stored(orientation, 640, 480, 33, 47, 120, 90);
    const DisplayRect shown = map_rect_to_display(orientation, 640, 480, stored);
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(shown, (DisplayRect{33, 47, 120, 90}));
  }
}

// The start is rounded down and the end up, not the size: 200 to 600 on a grid of 16 becomes 192
// to 608, so the width is 416 and not 400.
TEST(AlignRectToMcu, StartsOnTheGridAndEndsOnItOrAtTheEdge) {
  struct Case {
    StoredRect rect;
    McuSize mcu;
    uint32_t stored_width, stored_height;
    // May reach past the picture, because a side is never shorter than one MCU: 96 + 8 = 104 in a
    // picture 100 wide.
    StoredRect aligned;
  };
  const Case cases[] = {
      {{200, 3600, 400, 300}, {16, 16}, 6000, 4000, {192, 3600, 416, 304}},
      {{0, 312, 6000, 3375}, {16, 16}, 6000, 4000, {0, 304, 6000, 3392}},
      {{5, 5, 1, 1}, {8, 8}, 100, 100, {0, 0, 8, 8}},
      {{98, 98, 2, 2}, {8, 8}, 100, 100, {96, 96, 8, 8}},   // one MCU, past the edge at 100
      {{40, 8, 10, 10}, {32, 8}, 50, 30, {32, 8, 32, 16}},  // the edge at 50 is nearer than 64 but 18 < 32
      {{3, 3, 4, 4}, {0, 0}, 10, 10, {3, 3, 4, 4}},         // MCU sides of 0 count as 1
  };
  for (const Case& c : cases) {
    const StoredRect r = align_rect_to_mcu(c.rect, c.mcu, c.stored_width, c.stored_height);
    EXPECT_EQ(r, c.aligned) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

TEST(RegionHoldsDisplayPoint, TestsTheMappedPointHalfOpen) {
  // Holds x from 100 up to but not including 150, and y from 200 up to but not including 260.
  const StoredRect region{100, 200, 50, 60};
  struct Case {
    ExifOrientation orientation;
    PointF display;
    bool held;
  };
  // Stored 600 × 400.
  const Case cases[] = {
      {ExifOrientation::Normal, {100, 200}, true},      {ExifOrientation::Normal, {149.9f, 259.9f}, true},
      {ExifOrientation::Normal, {150, 230}, false},     {ExifOrientation::Normal, {120, 260}, false},
      {ExifOrientation::Rotate90Cw, {170, 120}, true},   // stored (120, 230)
      {ExifOrientation::Rotate90Cw, {120, 170}, false},  // stored (170, 280)
      {ExifOrientation::Rotate180, {470, 170}, true},    // stored (130, 230)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(region_holds_display_point(c.orientation, 600, 400, c.display, region), c.held)
        << orientation_code(c.orientation) << " " << c.display.x << "," << c.display.y;
  }
  // The centre of the displayed 400 × 600 picture of orientation 6 is the stored (300, 200).
  EXPECT_TRUE(region_holds_display_centre(ExifOrientation::Rotate90Cw, 600, 400, 400, 600, {296, 192, 8, 16}));
  // This region contains (200, 300), the centre in displayed coordinates, so a test that skipped
  // the mapping would wrongly accept it.
  EXPECT_FALSE(region_holds_display_centre(ExifOrientation::Rotate90Cw, 600, 400, 400, 600, {200, 296, 8, 8}));
}

// The square is centred on the face, clipped to the picture and then aligned; it is not shifted
// inwards to keep its size. In the small photo the centre (450, 350) gives x from −40 to 940,
// clipped at 0 and rounded up to 944, while the bottom 840 is cut to 800.
TEST(FaceRoiBlock, SquareAroundTheFaceOnTheMcuGrid) {
  struct Case {
    const char* name;
    uint32_t stored_width, stored_height;
    McuSize mcu;
    FaceBoxF face;
    StoredRect block;
  };
  const Case cases[] = {
      // S = 2464, left 1868, top 888; right edge 4336 = 16 × 271, bottom 3360 = 16 × 210.
      {"large photo", 12000, 8000, {16, 16}, {3000, 2000, 200, 240}, {1856, 880, 2480, 2480}},
      // left = floor(150 − 1024) < 0: the visible part shrinks by 874, so the block ends at 1184.
      {"top-left corner", 12000, 8000, {16, 16}, {100, 50, 100, 100}, {0, 0, 1184, 1136}},
      // The square reaches past the right edge: clipped there.
      {"right edge", 12000, 8000, {16, 16}, {11900, 4000, 100, 100}, {10912, 3024, 1088, 2064}},
      // S = min(0.98 × 1000, 2048) = 980.
      {"small photo", 1000, 800, {8, 8}, {400, 300, 100, 100}, {0, 0, 944, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredRect r = face_roi_block(c.stored_width, c.stored_height, c.mcu, c.face);
    EXPECT_EQ(r, c.block) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

}  // namespace
}  // namespace engine
