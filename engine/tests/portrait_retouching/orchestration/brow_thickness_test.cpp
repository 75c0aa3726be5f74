/*
 * Checks brow thickening on a synthetic face and image, with no model or photo involved. A face
 * with two rectangular brow masks and an image whose values equal their row number go through
 * apply_brow_thickness, and pixels are compared with a copy taken before the call, which edits in
 * place. Two further tests call the scale and the sampling function directly, so their limits are
 * checked as plain numbers.
 */
#include "portrait_retouching/orchestration/brow_thickness.h"

#include <gtest/gtest.h>

#include "portrait_retouching/parsing_rect_fixture.h"

namespace engine {
namespace {

constexpr uint32_t kBrowSide = 120;

using BrowRect = testing::ParsingRect;

// Face space at four times the image scale.
void draw_brow_class(FaceParsingEntry& entry, uint32_t id, BrowRect r) { testing::draw_parsing_rect(entry, id, r, 4); }

// Left brow (class 3) on the image's left, right brow (class 2) on its right; eyes 40 px apart.
RetouchFace brow_face(BrowRect left = {30, 40, 50, 46}, BrowRect right = {70, 40, 90, 46}) {
  RetouchFace face;
  std::vector<FacePoint> l(106, FacePoint{60.0f, 60.0f});
  l[35] = {40.0f, 60.0f};
  l[93] = {80.0f, 60.0f};
  face.landmarks = std::move(l);
  // The factor has to match the 4 in draw_brow_class, or the masks would not line up with the
  // landmarks.
  FaceParsingEntry parsing = testing::scaled_parsing_entry(4);
  draw_brow_class(parsing, 3, left);
  draw_brow_class(parsing, 2, right);
  face.parsing = std::move(parsing);
  return face;
}

// Every channel of row y holds y, so vertical resampling shows.
WorkingRgb brow_rows_image() {
  WorkingRgb image{std::vector<float>(std::size_t{kBrowSide} * kBrowSide * 3), kBrowSide, kBrowSide};
  for (std::size_t y = 0; y < kBrowSide; ++y)
    for (std::size_t k = 0; k < kBrowSide * 3; ++k) image.data[y * kBrowSide * 3 + k] = static_cast<float>(y);
  return image;
}

// Reading the first channel is enough because brow_rows_image gives all three the same value.
float brow_pixel(const WorkingRgb& image, uint32_t x, uint32_t y) { return image.data[(std::size_t{y} * image.width + x) * 3]; }

TEST(BrowThickness, LeftOnlyMovesTheClassThreeBrow) {
  WorkingRgb image = brow_rows_image();
  const WorkingRgb before = image;
  apply_brow_thickness(image, std::vector{brow_face()}, 1.0f, 0.0f);
  // Row 41 of the left brow takes colour from nearer its centre line (row 43).
  EXPECT_GT(brow_pixel(image, 40, 41), brow_pixel(before, 40, 41) + 0.1f);
  EXPECT_FLOAT_EQ(brow_pixel(image, 80, 41), brow_pixel(before, 80, 41));  // the right brow's own pixels
  EXPECT_FLOAT_EQ(brow_pixel(image, 5, 115), brow_pixel(before, 5, 115));
}

TEST(BrowThickness, FacesItCannotPlaceAreLeftAlone) {
  struct Case {
    const char* name;
    RetouchFace face;
  };
  RetouchFace no_class_two = brow_face();
  no_class_two.parsing->masks.erase(2);
  RetouchFace few_landmarks = brow_face();
  // Indices 35 and 93 survive the cut, so the point count alone must make the face be skipped.
  few_landmarks.landmarks->resize(98);
  const Case cases[] = {
      {"one column", brow_face({40, 30, 41, 40}, {40, 44, 41, 50})},
      {"no class 2", no_class_two},
      {"98 landmarks", few_landmarks},
  };
  for (const Case& c : cases) {
    WorkingRgb image = brow_rows_image();
    const WorkingRgb before = image;
    // Both strengths are non-zero, so an unchanged image cannot come from a neutral setting.
    apply_brow_thickness(image, std::vector{c.face}, 1.0f, -1.0f);
    EXPECT_EQ(image.data, before.data) << c.name;
  }
}

TEST(BrowThickness, ScaleHasAFloor) {
  std::vector<FacePoint> l(106);
  l[35] = {0.0f, 0.0f};
  l[93] = {95.0f, 0.0f};
  // The expected values fit eye distance / 128 held to 0.75..1.35: 95 / 128 is about 0.742 and
  // rises to the floor, 400 / 128 is 3.125 and drops to the cap.
  EXPECT_FLOAT_EQ(brow_thickness_scale(l), 0.75f);
  l[93] = {10.0f, 0.0f};
  EXPECT_FLOAT_EQ(brow_thickness_scale(l), 0.75f);
  l[93] = {128.0f, 0.0f};
  EXPECT_FLOAT_EQ(brow_thickness_scale(l), 1.0f);
  l[93] = {400.0f, 0.0f};
  EXPECT_FLOAT_EQ(brow_thickness_scale(l), 1.35f);
}

TEST(BrowThickness, AcrossFactorStaysWithinItsBounds) {
  const WorkingRgb image = brow_rows_image();
  const MaskAxis frame{{20.5f, 20.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}, 6.0f};
  struct Case {
    float value;
    float row;
  };
  // 16.2 px across the brow: over 1.62 gives 10, over 0.58 gives 27.93.
  for (const Case& c : {Case{10.0f, 30.0f}, Case{-10.0f, 20.0f + 16.2f / 0.58f}, Case{0.0f, 36.2f}}) {
    // Pixel centres lie at half positions, so 20.5 is row 20, and value 0 reads 36.7 as row 36.2.
    const Rgb3f s = brow_source_sample(image, 20.5f, 20.5f + 16.2f, frame, c.value, 1.0f);
    EXPECT_NEAR(s[0], c.row, 1e-3f) << c.value;
  }
}

}  // namespace
}  // namespace engine
