/*
 * Checks the steps around the inpainting model without running it. A mask becomes a feathered
 * alpha, the alpha mixes the repaint into the photo, and photo and mask are resampled to the
 * model's 512 × 512 input. The last test covers the smaller working size of previews and the
 * strokes scaled to match.
 */
#include "inpaint/lama.h"

#include <gtest/gtest.h>

#include <vector>

#include "inpaint/inpaint_service.h"
#include "inpaint/stroke_mask.h"

namespace engine {
namespace {

constexpr uint32_t kWidth = 40;
constexpr uint32_t kHeight = 30;

// Both corners are inclusive: 10, 10, 29, 24 marks 20 × 15 pixels.
std::vector<uint8_t> rectangle_mask(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  std::vector<uint8_t> mask(kWidth * kHeight, 0);
  for (uint32_t y = y0; y <= y1; ++y) {
    for (uint32_t x = x0; x <= x1; ++x) mask[y * kWidth + x] = 255;
  }
  return mask;
}

TEST(FeatherAlpha, RisesFromTheLeftAndTopEdgesOnlyAndIsZeroOffTheMask) {
  const auto alpha = feather_alpha(rectangle_mask(10, 10, 29, 24), kWidth, kHeight, 5, 0.98f);
  auto a = [&](uint32_t x, uint32_t y) { return alpha[y * kWidth + x]; };
  // Along row 20 (deep enough below the top edge): 1/5, 2/5, … from column 10, then 1 up to the right edge.
  for (uint32_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(a(10 + k, 20), (k + 1) / 5.0f) << "column " << 10 + k;
  EXPECT_FLOAT_EQ(a(29, 20), 1.0f) << "the right edge stays hard";
  // Column 20 is the eleventh of the mask, past the five-pixel ramp from the left, so the top ramp
  // shows alone.
  for (uint32_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(a(20, 10 + k), (k + 1) / 5.0f) << "row " << 10 + k;
  EXPECT_FLOAT_EQ(a(20, 24), 1.0f) << "the bottom edge stays hard";
  EXPECT_EQ(a(30, 20), 0.0f);
  EXPECT_EQ(a(20, 25), 0.0f);
  EXPECT_EQ(a(9, 20), 0.0f);
}

TEST(FeatherAlpha, TheFirstRowAndColumnOfTheMaskGetTheEdgeFloor) {
  // The mask now touches the photo's own edge, where a plain ramp would start at 1/5 and let the
  // old border show through.
  const auto alpha = feather_alpha(rectangle_mask(0, 0, 19, 14), kWidth, kHeight, 5, 0.98f);
  auto a = [&](uint32_t x, uint32_t y) { return alpha[y * kWidth + x]; };
  for (uint32_t x = 0; x < 20; ++x) EXPECT_GE(a(x, 0), 0.98f) << "row 0, column " << x;
  for (uint32_t y = 0; y < 15; ++y) EXPECT_GE(a(0, y), 0.98f) << "column 0, row " << y;
  // A ramp from the photo's edge would give 2/5 here.
  EXPECT_FLOAT_EQ(a(1, 1), 1.0f);
  EXPECT_EQ(a(20, 0), 0.0f);
}

TEST(InpaintBlend, KeepsEveryPixelWithoutAlphaExactly) {
  Rgb8Image image{2, 1, {10, 20, 30, 40, 50, 60}};
  const Rgb8Image repaint{2, 1, {255, 255, 255, 0, 0, 0}};
  // One alpha serves the three channels of a pixel: 0 keeps 10, 20, 30 although the repaint is
  // white, and 0.5 against black halves 40, 50, 60.
  const Rgb8Image mixed = blend_repaint(image, repaint, {0.0f, 0.5f});
  EXPECT_EQ(mixed.pixels, (std::vector<uint8_t>{10, 20, 30, 20, 25, 30}));
}

TEST(LamaTensors, SampleTheMaskAtPixelCentresAndRefuseAShortOutput) {
  std::vector<uint8_t> mask(1024 * 2, 0);
  mask[1] = 255;
  const auto small = lama_mask_512(mask, 1024, 2);
  EXPECT_EQ(small[0], 255) << "output column 0 samples input column floor(0.5 × 2) = 1";
  EXPECT_EQ(small[1], 0) << "output column 1 samples input column 3";
  // Two rows stretch over 512, so row 255 samples floor(255.5 / 256) = 0 and row 256 samples
  // floor(256.5 / 256) = 1.
  EXPECT_EQ(small[255 * 512], 255) << "output row 255 still samples input row 0";
  EXPECT_EQ(small[256 * 512], 0) << "output row 256 samples input row 1";
  const Rgb8Image image{1024, 2, std::vector<uint8_t>(1024 * 2 * 3, 51)};
  const LamaInputs inputs = lama_inputs(image, mask);
  EXPECT_EQ(inputs.image.size(), 3u * 512 * 512);
  // Bytes are scaled to 0 to 1: 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(inputs.image[0], 0.2f);
  // One value short of three full planes must give an error instead of an image.
  const std::vector<float> short_output(3 * 512 * 512 - 1, 0.0f);
  const auto refused = lama_repaint(short_output, 10, 10);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "LaMa 输出数据不足: 786431 个值，至少需要 3×512×512 = 786432");
}

TEST(InpaintWorkingSize, ShrinksOnlyPreviewsLongerThan3000Pixels) {
  const auto big = inpaint_working_size(6000, 4000, true);
  EXPECT_EQ(big.width, 3000u);
  EXPECT_EQ(big.height, 2000u);
  EXPECT_TRUE(big.shrunk);
  EXPECT_FALSE(inpaint_working_size(3000, 2000, true).shrunk);
  EXPECT_FALSE(inpaint_working_size(6000, 4000, false).shrunk);
  // The factor applies to the radius and to each point value, even the unpaired 7, while the erase
  // flag carries over.
  const auto strokes = scale_strokes({{{100, 50, 7}, 20, true}}, 0.5f);
  EXPECT_EQ(strokes[0].points, (std::vector<float>{50, 25, 3.5f}));
  EXPECT_EQ(strokes[0].brush_radius, 10.0f);
  EXPECT_TRUE(strokes[0].is_erase);
}

}  // namespace
}  // namespace engine
