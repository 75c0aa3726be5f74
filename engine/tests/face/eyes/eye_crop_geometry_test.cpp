// The eye-box formulas, the square eye crop and the way back to photo pixels, with exact values.
#include <gtest/gtest.h>

#include <optional>

#include "face/detection/face_context_square.h"
#include "face/eyes/eye_crop_geometry.h"

namespace engine::testing {
namespace {

// A contour spanning [cx − w/2, cx + w/2] × [cy − h/2, cy + h/2], its other points at the centre.
std::array<FacePoint, 16> contour_of(float cx, float cy, float w, float h) {
  std::array<FacePoint, 16> points;
  // The fill has to come before the four extremes are set. Points at the centre never widen the
  // span, so the contour's width and height are exactly w and h.
  points.fill({cx, cy});
  points[0] = {cx - w / 2, cy};
  points[8] = {cx + w / 2, cy};
  points[4] = {cx, cy + h / 2};
  points[12] = {cx, cy - h / 2};
  return points;
}

struct EyeBoxCase {
  const char* name;
  float width;
  float height;
  float corner_distance;
  std::optional<float> half_width;  // absent: too small for a box
  // Not read when half_width is absent.
  float half_height;
};

// The half width is 0.774 times the larger of the contour's width and 1.15 times the corner
// distance: 0.774 × 40 = 30.96 and 0.774 × 46 = 35.604. Both contours of height 10 give the half
// height 13.5 although their half widths differ.
TEST(EyeBoxFromContour, GrowsTheContourByItsShape) {
  const EyeBoxCase cases[] = {
      {"wide open eye", 40, 10, 30, 30.96f, 13.5f},
      // r = (0.22 − 0.1) / 0.22 ≈ 0.545 keeps a thin eye's box tall.
      {"thin eye", 40, 4, 30, 30.96f, 12.8625f},
      // 1.15 × 40 = 46 beats the contour's 20.
      {"corners beyond contour", 20, 10, 40, 35.604f, 13.5f},
      // H = 2: r ≈ 0.773, hh = 0.4427 × 30.96.
      {"flat contour height floors at 2", 40, 0, 30, 30.96f, 13.7068f},
      {"collapsed eye", 1, 1, 1, std::nullopt, 0},
  };
  for (const EyeBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto box = eye_box_from_contour(contour_of(120, 100, c.width, c.height), {120 - c.corner_distance / 2, 100},
                                          {120 + c.corner_distance / 2, 100});
    // This has to stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(box.has_value(), c.half_width.has_value());
    if (!box) continue;
    EXPECT_NEAR(box->x1, 120 - *c.half_width, 1e-3);
    EXPECT_NEAR(box->x2, 120 + *c.half_width, 1e-3);
    EXPECT_NEAR(box->y1, 100 - c.half_height, 1e-2);
    EXPECT_NEAR(box->y2, 100 + c.half_height, 1e-2);
  }
}

TEST(EyeBoxFromContour, ThinEyeHalfHeightMatchesTheWorkedValue) {
  const auto box = eye_box_from_contour(contour_of(50, 50, 40, 4), {35, 50}, {65, 50});
  ASSERT_TRUE(box);
  EXPECT_NEAR((box->y2 - box->y1) / 2, 12.86, 0.01);
  EXPECT_NEAR(box->x2 - box->x1, 61.92, 1e-3);
}

// Pixel (x, y) of the face holds (x, y, 7).
Rgb8Image coordinate_face() {
  // A side of 256 lets each coordinate fit its byte without wrapping, so a cropped pixel tells
  // where it came from. The constant 7 keeps photo pixels distinct from the grey padding of 128.
  Rgb8Image face{256, 256, std::vector<uint8_t>(256 * 256 * 3)};
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      uint8_t* p = &face.pixels[(size_t{y} * 256 + x) * 3];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 7;
    }
  }
  return face;
}

std::array<uint8_t, 3> pixel(const Rgb8Image& image, uint32_t x, uint32_t y) {
  const uint8_t* p = &image.pixels[(size_t{y} * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

TEST(CropEyeSquare, CutsTheSquareAroundTheBoxCentre) {
  const Rgb8Image face = coordinate_face();
  // Centre (120, 100), half side 61.92 / 2: columns 89..149, rows 69..129.
  const auto crop = crop_eye_square(face, EyeBox{89.04f, 86.5f, 150.96f, 113.5f});
  ASSERT_TRUE(crop);
  // The longer side of the box sets the square. Its edges are cut down to whole pixels and the far
  // one is exclusive: 89.04 gives 89 and 150.96 gives 150, so 150 − 89 = 61 columns.
  EXPECT_EQ(crop->width, 61u);
  EXPECT_EQ(crop->height, 61u);
  EXPECT_EQ(pixel(*crop, 0, 0), (std::array<uint8_t, 3>{89, 69, 7}));
  EXPECT_EQ(pixel(*crop, 60, 60), (std::array<uint8_t, 3>{149, 129, 7}));
}

TEST(CropEyeSquare, PadsAnEyeAtTheBorderWithGreyAroundItsPlace) {
  const Rgb8Image face = coordinate_face();
  // Centre (5, 100), half side 10: columns 0..14 (15 wide), rows 90..109 (20 high) in a 20 square at x 2.
  const auto crop = crop_eye_square(face, EyeBox{-5, 95, 15, 105});
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->width, 20u);
  EXPECT_EQ(crop->height, 20u);
  // The 5 missing columns are shared between both sides, 2 on the left and 3 on the right, so the
  // photo part fills columns 2 to 16. The checks sit on either side of both seams.
  EXPECT_EQ(pixel(*crop, 1, 0), (std::array<uint8_t, 3>{128, 128, 128}));
  EXPECT_EQ(pixel(*crop, 2, 0), (std::array<uint8_t, 3>{0, 90, 7}));
  EXPECT_EQ(pixel(*crop, 16, 19), (std::array<uint8_t, 3>{14, 109, 7}));
  EXPECT_EQ(pixel(*crop, 17, 19), (std::array<uint8_t, 3>{128, 128, 128}));
}

TEST(CropEyeSquare, GivesNothingWhenTheSquareMissesTheFace) {
  const Rgb8Image face = coordinate_face();
  // The first square ends at column −30, left of the face; the second, 19 high, ends at row −41,
  // above it.
  EXPECT_FALSE(crop_eye_square(face, EyeBox{-70, 90, -30, 110}));
  EXPECT_FALSE(crop_eye_square(face, EyeBox{100, -60, 110, -41}));
}

TEST(EyeBoxToRoiRect, BoundsTheMappedCorners) {
  // A quarter turn and a shift: (x, y) → (10 − y, 20 + x).
  const AffineMatrix turn{0, -1, 10, 1, 0, 20};
  // The turn takes the corner (1, 2) to (8, 21), which is now on the right, so the rectangle must
  // come from the extremes of the mapped corners. They span x 5 to 8 and y 21 to 23: the width and
  // height trade places.
  EXPECT_EQ(eye_box_to_roi_rect(EyeBox{1, 2, 3, 5}, turn), (bridge::ClosedEyeRegion{5, 21, 3, 2}));
  const AffineMatrix scale_shift{2, 0, 1, 0, 2, -1};
  EXPECT_EQ(eye_box_to_roi_rect(EyeBox{1, 2, 3, 5}, scale_shift), (bridge::ClosedEyeRegion{3, 3, 4, 6}));
}

struct ContextCase {
  const char* name;
  uint32_t width;
  uint32_t height;
  FaceBox box;
  SquareRegion square;
};

// The side is twice the box's longer side, at least 48 and at most the photo's shorter side. A box
// 10 wide would give 20 and is raised to 48, starting at 505 − 24 = 481. At the right edge the
// square would start at 2000 − 100 = 1900 and is moved to 1800 to end with the photo.
TEST(FaceContextSquare, FollowsTheBoxAndStaysInsideThePhoto) {
  const ContextCase cases[] = {
      {"tiny box raised to 48", 2000, 2000, {500, 500, 10, 10}, {481, 481, 48}},
      {"100 x 80 box", 2000, 2000, {200, 300, 100, 80}, {150, 240, 200}},
      {"right edge shifts left", 2000, 2000, {1950, 500, 100, 80}, {1800, 440, 200}},
      {"never larger than the photo", 150, 120, {20, 20, 100, 100}, {10, 0, 120}},
  };
  for (const ContextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(face_context_square(c.width, c.height, c.box), c.square);
  }
}

}  // namespace
}  // namespace engine::testing
