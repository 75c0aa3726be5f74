// The sharpness measures: gray copy sizes and values, Laplacian variance and Tenengrad on hand-computed
// images, score fusion with and without a secondary image, and the centre crop.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "smart_pick/gray_image.h"
#include "smart_pick/sharpness.h"
#include "smart_pick/smart_pick_images.h"

namespace engine {
namespace {

using testing::solid_photo;

// Follows a photo through the sharpness measurement: resize_gray makes a gray copy of bounded
// size, laplacian_variance and tenengrad measure its interior pixels, and measure_sharpness fuses
// them, with a secondary image if one is usable. center_crop_gray is tested apart, on plain number
// ramps. An image that cannot be measured gives an empty result, which callers have to tell apart
// from a score of 0.
TEST(ResizeGray, LongSideToTargetButEnlargedAtMostSqrtTarget) {
  // The scale is target / long side, at most max(2, √target): for 5 → 400 the factor 80 is cut to
  // 20, giving 100. The limit of 8192 is applied to each side after scaling, so 10000 × 10 at 0.9
  // keeps its height of 9 and is not shrunk in proportion.
  const struct {
    uint32_t width, height, target;
    size_t expected_width, expected_height;
  } cases[] = {
      {5, 5, 400, 100, 100},      // enlarged 20×, not to 400
      {5, 5, 200, 71, 71},        // 14.14×
      {2000, 5, 400, 400, 1},
      {4, 4, 900, 120, 120},      // 30×
      {4000, 3000, 900, 900, 675},
      {3000, 4000, 450, 338, 450},  // 337.5 rounds away from zero
      {1, 1, 2, 2, 2},            // the enlargement bound is at least 2
      {10000, 10, 9000, 8192, 9},  // sides stop at 8192
  };
  for (const auto& c : cases) {
    const GrayImage gray = resize_gray(solid_photo(c.width, c.height, 9, 9, 9), c.target);
    EXPECT_EQ(gray.width, c.expected_width) << c.width << "x" << c.height << " @" << c.target;
    EXPECT_EQ(gray.height, c.expected_height) << c.width << "x" << c.height << " @" << c.target;
    EXPECT_EQ(gray.values.size(), gray.width * gray.height);
  }
  EXPECT_EQ(resize_gray(DecodedImage{0, 5, PixelLayout::RGB8, std::vector<uint8_t>{}}, 400), GrayImage{});
}

TEST(ResizeGray, ValuesAreBt601LumaOfEveryLayout) {
  const GrayImage red = resize_gray(solid_photo(4, 4, 255, 0, 0), 900);
  ASSERT_FALSE(red.values.empty());
  for (const float v : red.values) ASSERT_FLOAT_EQ(v, 0.299f * 255.0f);

  // A 16-bit RGBA photo goes through 8 bits (65535 → 255) and its alpha is ignored.
  DecodedImage wide{2, 2, PixelLayout::RGBA16, std::vector<uint16_t>{}};
  // Alpha is 0 in these pixels, so any weighting by it would turn the green black and show up
  // below.
  for (int i = 0; i < 4; ++i) wide.u16().insert(wide.u16().end(), {0, 65535, 0, 0});
  const GrayImage green = resize_gray(wide, 4);
  EXPECT_EQ(green.width, 4u);
  for (const float v : green.values) ASSERT_FLOAT_EQ(v, 0.587f * 255.0f);

  DecodedImage grey{3, 3, PixelLayout::L8, std::vector<uint8_t>(9, 100)};
  // Target 3 keeps the size, so only the luma weights act. Their float sum may miss 1 by rounding,
  // hence a tolerance.
  for (const float v : resize_gray(grey, 3).values) ASSERT_NEAR(v, 100.0f, 1e-4f);
}

GrayImage gray(size_t width, size_t height, std::vector<float> values) { return GrayImage{std::move(values), width, height}; }

// Two interior pixels: a spike of 10 at (1, 1) and nothing else.
// Laplacians −40 and 10: mean −15, mean of squares 850, variance 625. Sobel magnitudes 0 and 20: Tenengrad 10.
const GrayImage kSpike = gray(4, 3, {0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0});

TEST(SharpnessMeasures, LaplacianVarianceAndTenengradByHand) {
  EXPECT_FLOAT_EQ(laplacian_variance(kSpike), 625.0f);
  // The Sobel kernels have a zero centre, so the spike itself gives 0, and its right neighbour
  // sees it with weight 2: (0 + 20) / 2.
  EXPECT_FLOAT_EQ(tenengrad(kSpike), 10.0f);
  EXPECT_FLOAT_EQ(laplacian_variance(gray(2, 5, std::vector<float>(10, 3.0f))), 0.0f) << "no interior";
}

TEST(SharpnessMeasures, FusedScoreIsTheGeometricMeanOfTheNormalisedMeasures) {
  const GrayImage too_narrow = gray(2, 6, std::vector<float>(12, 1.0f));
  // The Laplacian variance is divided by th, Tenengrad by √th, and the secondary variance by th ×
  // r², where r is secondary side / primary side. The root taken is n, the number of measures that
  // took part: 2 without a usable secondary image, 3 with one.
  const struct {
    const char* name;
    const GrayImage* secondary;
    float th;
    uint32_t primary_side, secondary_side;
    SharpnessMeasure expected;
  } cases[] = {
      // (625 / 100) × (10 / 10) = 6.25, square root 2.5.
      {"primary only", nullptr, 100, 400, 200, {std::nullopt, 2.5f, 625, 10, 2}},
      {"secondary of width 2 is ignored", &too_narrow, 100, 400, 200, {std::nullopt, 2.5f, 625, 10, 2}},
      // × 625 / (100 × 0.5²) = 25: 156.25, cube root.
      {"face sides", &kSpike, 100, 400, 200, {625.0f, std::cbrt(156.25f), 625, 10, 3}},
      {"photo sides", &kSpike, 100, 900, 450, {625.0f, std::cbrt(156.25f), 625, 10, 3}},
      // Equal sides: r = 1, × 625 / 100.
      {"equal sides", &kSpike, 100, 400, 400, {625.0f, std::cbrt(39.0625f), 625, 10, 3}},
      // A ratio of 1/80 is raised to 1/32: × 625 / (100 / 1024).
      {"ratio floored at 1/32", &kSpike, 100, 400, 5, {625.0f, std::cbrt(6.25f * 6400.0f), 625, 10, 3}},
      // th 0 counts as 0.001.
      {"threshold floor", nullptr, 0, 400, 200, {std::nullopt, std::sqrt(625000.0f * (10.0f / std::sqrt(0.001f))), 625, 10, 2}},
  };
  for (const auto& c : cases) {
    const auto m = measure_sharpness(kSpike, c.secondary, c.th, c.primary_side, c.secondary_side);
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->lap2.has_value(), c.expected.lap2.has_value()) << c.name;
    if (m->lap2) {
      EXPECT_FLOAT_EQ(*m->lap2, *c.expected.lap2) << c.name;
    }
    // The tolerance is relative because the expected scores run from 2.5 to about 14000.
    EXPECT_NEAR(m->fused_score, c.expected.fused_score, c.expected.fused_score * 2e-6f) << c.name;
    EXPECT_FLOAT_EQ(m->lap1, c.expected.lap1) << c.name;
    EXPECT_FLOAT_EQ(m->ten, c.expected.ten) << c.name;
    EXPECT_EQ(m->n, c.expected.n) << c.name;
  }
}

TEST(SharpnessMeasures, FlatAndUnmeasurableImages) {
  // A flat photo is measurable and scores exactly 0, unlike the images below that give no result.
  const auto flat = measure_sharpness(resize_gray(solid_photo(40, 30, 90, 90, 90), 400), nullptr, 120, 400, 200);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->lap1, 0.0f);
  EXPECT_EQ(flat->ten, 0.0f);
  EXPECT_EQ(flat->fused_score, 0.0f);

  EXPECT_FALSE(measure_sharpness(resize_gray(solid_photo(2000, 5, 1, 2, 3), 400), nullptr, 120, 400, 200))
      << "400 x 1 cannot be measured";
  EXPECT_FALSE(measure_sharpness(gray(3, 3, std::vector<float>(8, 0.0f)), nullptr, 120, 400, 200)) << "values missing";
  // 3 × 3 is the smallest size with an interior pixel, so it must still be accepted.
  EXPECT_TRUE(measure_sharpness(gray(3, 3, std::vector<float>(9, 0.0f)), nullptr, 120, 400, 200));
}

TEST(CenterCropGray, Central55PercentAtLeast3) {
  // A side of 4 is refused while 5 is cropped to 3. The offset is half of what is left, rounded
  // down: for 100 wide, (100 − 55) / 2 gives 22.
  const struct {
    size_t width, height, value_count;
    bool present;
    size_t x0, y0, crop_width, crop_height;
  } cases[] = {
      {5, 5, 25, true, 1, 1, 3, 3},
      {100, 40, 4000, true, 22, 9, 55, 22},
      {6, 9, 54, true, 1, 2, 3, 5},  // 3.3 → 3, 4.95 → 5
      {4, 100, 400, false, 0, 0, 0, 0},
      {100, 4, 400, false, 0, 0, 0, 0},
      {10, 10, 99, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<float> values(c.value_count);
    // Each value is its own index, so the first and last values of the crop reveal its position:
    // for 100 × 40 they are 9 × 100 + 22 = 922 and 30 × 100 + 76 = 3076.
    std::iota(values.begin(), values.end(), 0.0f);
    const auto centre = center_crop_gray(gray(c.width, c.height, values));
    ASSERT_EQ(centre.has_value(), c.present) << c.width << "x" << c.height;
    if (!centre) continue;
    EXPECT_EQ(centre->width, c.crop_width);
    EXPECT_EQ(centre->height, c.crop_height);
    ASSERT_EQ(centre->values.size(), c.crop_width * c.crop_height);
    EXPECT_EQ(centre->values.front(), static_cast<float>(c.y0 * c.width + c.x0));
    EXPECT_EQ(centre->values.back(),
              static_cast<float>((c.y0 + c.crop_height - 1) * c.width + c.x0 + c.crop_width - 1));
  }
}

}  // namespace
}  // namespace engine
