/*
 * Checks neutral-gray smoothing from its parts to the whole: the radii, the gray value of a
 * detail, the face mask from parsing classes, and the smoothing of a region under a mask. Regions
 * are interleaved RGB floats, while a mask is a grid built as rows, then columns, and has to match
 * the region's size.
 */
#include "portrait_retouching/skin_adjustment/neutral_gray_skin.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

WorkingRgb neutral_gray_test_region(uint32_t width, uint32_t height, float value) {
  return {std::vector<float>(std::size_t{width} * height * 3, value), width, height};
}

// Each listed class fills its whole 512 × 512 mask with one value, so the sampling position
// matters only once it leaves that square.
FaceParsingEntry neutral_gray_test_parsing(std::vector<float> affine, std::map<uint32_t, float> classes) {
  FaceParsingEntry entry;
  entry.affine = std::move(affine);
  for (const auto& [id, value] : classes) entry.masks[id] = std::vector<float>(512 * 512, value);
  return entry;
}

TEST(NeutralGraySkin, RadiiFollowTheSmallerSide) {
  struct Case {
    uint32_t side, base, detail;
  };
  // Sides 100 and 300 share the lower limits 20 and 8. At 1000 the base radius has reached its cap
  // of 64 while the detail radius still grows, from 22 to 24 at 2000.
  for (const Case& c : {Case{100, 20, 8}, Case{300, 20, 8}, Case{500, 33, 11}, Case{1000, 64, 22}, Case{2000, 64, 24}}) {
    const NeutralGrayRadii radii = neutral_gray_radii(c.side + 7, c.side);
    EXPECT_EQ(radii.base, c.base) << c.side;
    EXPECT_EQ(radii.detail, c.detail) << c.side;
  }
}

TEST(NeutralGraySkin, GrayValueOfADetailIsClamped) {
  EXPECT_FLOAT_EQ(neutral_gray_value(0.12f), 0.62f);
  // The gray is 0.5 plus the detail, limited to 0.24 either way: 0.5 + 0.3 stops at 0.74.
  EXPECT_FLOAT_EQ(neutral_gray_value(0.3f), 0.74f);
  EXPECT_FLOAT_EQ(neutral_gray_value(5.0f), 0.74f);
  EXPECT_FLOAT_EQ(neutral_gray_value(-0.4f), 0.26f);
}

TEST(NeutralGraySkin, FaceMaskIsSkinLessTheStrongestFeature) {
  struct Case {
    const char* name;
    FaceParsingEntry parsing;
    float expected;
  };
  // The strongest feature is subtracted, not the sum: 0.8 − max(0.3, 0.5) = 0.3, where summing
  // would leave 0. A negative difference, 0.2 − 0.6, becomes 0, and so does a mask whose affine
  // can't be inverted.
  const std::vector<Case> cases{
      {"skin only", neutral_gray_test_parsing({1, 0, 0, 0, 1, 0}, {{1, 0.8f}}), 0.8f},
      {"feature", neutral_gray_test_parsing({1, 0, 0, 0, 1, 0}, {{1, 0.8f}, {4, 0.3f}, {12, 0.5f}}), 0.3f},
      {"feature above skin", neutral_gray_test_parsing({1, 0, 0, 0, 1, 0}, {{1, 0.2f}, {2, 0.6f}}), 0.0f},
      {"ignored class", neutral_gray_test_parsing({1, 0, 0, 0, 1, 0}, {{1, 0.8f}, {7, 0.9f}}), 0.8f},
      {"singular affine", neutral_gray_test_parsing({0, 0, 0, 0, 0, 0}, {{1, 0.8f}}), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FloatGrid mask = neutral_gray_face_mask(6, 4, 100, 200, c.parsing);
    for (float v : mask.values) EXPECT_NEAR(v, c.expected, 1e-6f);
  }
  // Beyond the face square every class reads 0.
  const FloatGrid outside = neutral_gray_face_mask(3, 3, 600, 0, cases[0].parsing);
  for (float v : outside.values) EXPECT_EQ(v, 0.0f);
}

TEST(NeutralGraySkin, ZeroMaskOrUniformRegionIsUnchanged) {
  WorkingRgb textured = neutral_gray_test_region(60, 50, 0.2f);
  // A step of 7 is no multiple of 3, so the changed values fall on all three channels in turn.
  for (std::size_t i = 0; i < textured.data.size(); i += 7) textured.data[i] = 0.6f;
  const auto untouched = neutral_gray_smooth(textured, FloatGrid(50, 60, 0.0f), 1.0f);
  ASSERT_TRUE(untouched.has_value());
  // Compared exactly: under a zero mask the values must come back bit for bit, with no rounding
  // from a conversion.
  EXPECT_EQ(untouched->data, textured.data);

  const WorkingRgb uniform = neutral_gray_test_region(60, 50, 0.35f);
  const auto even = neutral_gray_smooth(uniform, FloatGrid(50, 60, 1.0f), 1.0f);
  ASSERT_TRUE(even.has_value());
  for (std::size_t i = 0; i < uniform.data.size(); ++i) ASSERT_NEAR(even->data[i], 0.35f, 1e-4f);

  // The swapped grid has the same 3000 cells, so the error shows that rows and columns are
  // compared and not just the count.
  const auto wrong = neutral_gray_smooth(uniform, FloatGrid(60, 50, 1.0f), 1.0f);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), "neutral gray mask 尺寸与 ROI 不一致");
}

TEST(NeutralGraySkin, ADarkBlotchIsLifted) {
  WorkingRgb region = neutral_gray_test_region(80, 80, 0.3f);
  for (std::size_t y = 38; y < 42; ++y)
    for (std::size_t x = 38; x < 42; ++x)
      for (std::size_t c = 0; c < 3; ++c) region.data[(y * 80 + x) * 3 + c] = 0.2f;
  const auto out = neutral_gray_smooth(region, FloatGrid(80, 80, 1.0f), 1.0f);
  ASSERT_TRUE(out.has_value());
  // Pixel (40, 40) lies inside the 4 × 4 blotch. Only the direction of the change is checked, not
  // its amount.
  EXPECT_GT(out->data[(40 * 80 + 40) * 3], 0.2f);
}

}  // namespace
}  // namespace engine
