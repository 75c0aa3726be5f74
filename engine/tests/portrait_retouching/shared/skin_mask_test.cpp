/*
 * Checks the conversion of a segmentation model's output array into a skin mask of a requested
 * width and height. The conversion picks one plane from the accepted layouts, blurs it with
 * box_blur_mask and resamples it only if the size differs. Expected values are therefore built
 * from the same blur, followed by hand-worked interpolation weights. Unsupported shapes come back
 * as an error text, whereas a zero target size is a valid, empty mask.
 */
#include "portrait_retouching/shared/skin_mask.h"

#include <gtest/gtest.h>

#include "image/mask_utils.h"

namespace engine {
namespace {

// A repeatable pattern from 0 to scale without smooth runs: for scale 1 it starts 0, 0.37, 0.74,
// 0.10. Since 37 and 101 share no factor, any 101 consecutive values are all different.
std::vector<float> skin_test_plane(std::size_t rows, std::size_t cols, float scale) {
  std::vector<float> values(rows * cols);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = scale * static_cast<float>((i * 37) % 101) / 100.0f;
  return values;
}

TEST(SkinMask, EveryLayoutOfOnePlaneGivesTheSameMask) {
  const std::vector<float> plane = skin_test_plane(9, 14, 1.0f);
  const auto reference = skin_mask_from_segmentation({{9, 14}, plane}, 20, 17);
  ASSERT_TRUE(reference.has_value());
  std::vector<float> twoChannels = plane;
  // Channels are stored one whole plane after another, so the second is appended. Its constant 0.9
  // would show up in the mask if anything but the first channel were read.
  twoChannels.insert(twoChannels.end(), plane.size(), 0.9f);
  for (const FloatNdArray& output : {FloatNdArray{{9, 14, 1}, plane}, FloatNdArray{{1, 9, 14}, plane},
                                     FloatNdArray{{1, 1, 9, 14}, plane}, FloatNdArray{{1, 2, 9, 14}, twoChannels}}) {
    SCOPED_TRACE(output.shape.size());
    const auto mask = skin_mask_from_segmentation(output, 20, 17);
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->values, reference->values);
  }
}

TEST(SkinMask, UnsupportedShapesNameTheShape) {
  struct Case {
    std::vector<int64_t> shape;
    const char* text;
  };
  for (const Case& c : {Case{{2, 4, 5}, "不支持的mask形状: [2, 4, 5]"}, Case{{1, 1, 1, 4, 5}, "不支持的mask形状: [1, 1, 1, 4, 5]"},
                        Case{{20}, "不支持的mask形状: [20]"}, Case{{0, 1, 4, 5}, "不支持的mask形状: [0, 1, 4, 5]"},
                        Case{{1, 0, 4, 5}, "不支持的mask形状: [1, 0, 4, 5]"}, Case{{0, 5}, "不支持的mask形状: [0, 5]"}}) {
    // The data length follows the shape, and a zero dimension gives an empty vector, so the shape
    // is the only thing left to reject.
    std::size_t count = 1;
    for (int64_t d : c.shape) count *= static_cast<std::size_t>(d);
    const auto mask = skin_mask_from_segmentation({c.shape, std::vector<float>(count, 0.5f)}, 8, 8);
    ASSERT_FALSE(mask.has_value());
    EXPECT_EQ(mask.error(), c.text);
  }
}

TEST(SkinMask, EnlargingByTwoExtrapolatesTheFirstColumn) {
  // Constant down every column, so the vertical weights drop out.
  std::vector<float> plane(3 * 20);
  for (std::size_t y = 0; y < 3; ++y)
    for (std::size_t x = 0; x < 20; ++x) plane[y * 20 + x] = 0.2f + 0.03f * static_cast<float>(x * x % 17);
  // The blur comes before the resampling, so the expected columns interpolate blurred values, not
  // raw ones.
  const FloatGrid blurred = box_blur_mask(FloatGridView(plane.data(), 3, 20, 20, 1), 7);
  const auto mask = skin_mask_from_segmentation({{3, 20}, plane}, 40, 6);
  ASSERT_TRUE(mask.has_value());
  for (std::size_t y = 2; y < 6; ++y) {
    // Output column x samples source position (x + 0.5) / 2 - 0.5. Column 0 lands at -0.25, giving
    // weights 1.25 and -0.25, and the result is clamped because extrapolation can leave the unit
    // range. Column 1 lands at 0.25, giving 0.75 and 0.25. Column 39 lands at 19.25, past the last
    // source column, and simply repeats it.
    EXPECT_NEAR(mask->at(y, 0), std::clamp(1.25f * blurred.at(0, 0) - 0.25f * blurred.at(0, 1), 0.0f, 1.0f), 1e-6f);
    EXPECT_NEAR(mask->at(y, 1), 0.75f * blurred.at(0, 0) + 0.25f * blurred.at(0, 1), 1e-6f);
    EXPECT_NEAR(mask->at(y, 39), blurred.at(0, 19), 1e-6f);
  }
}

TEST(SkinMask, ByteScaledOutputsReadAsUnitOnlyWhenResampled) {
  const std::vector<float> plane = skin_test_plane(12, 16, 255.0f);
  const auto resized = skin_mask_from_segmentation({{1, 1, 12, 16}, plane}, 24, 30);
  ASSERT_TRUE(resized.has_value());
  for (float v : resized->values) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  // Width 16 and height 12 match the plane, so no resampling takes place and the blurred values
  // keep their byte scale.
  const auto same = skin_mask_from_segmentation({{1, 1, 12, 16}, plane}, 16, 12);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->values, box_blur_mask(FloatGridView(plane.data(), 12, 16, 16, 1), 7).values);
  EXPECT_GT(*std::max_element(same->values.begin(), same->values.end()), 1.0f);
  const auto empty = skin_mask_from_segmentation({{12, 16}, plane}, 0, 5);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// Skin the model is sure of beside uncertain pixels: the blur's running sums come out a rounding above 1 on
// the plateau here and there, which must not read as a byte-scaled sample (a stripe of no skin).
TEST(SkinMask, SkinTheModelIsSureOfStaysSkinWhenResampled) {
  constexpr std::size_t kRows = 400;
  constexpr std::size_t kCols = 600;
  std::vector<float> plane = skin_test_plane(kRows, kCols, 1.0f);
  // The right half, columns 300 to 599, is set to exactly 1 and borders the uneven pattern on the
  // left.
  for (std::size_t y = 0; y < kRows; ++y) std::fill_n(plane.begin() + y * kCols + kCols / 2, kCols / 2, 1.0f);
  const auto mask = skin_mask_from_segmentation({{1, 1, kRows, kCols}, plane}, 900, 600);
  ASSERT_TRUE(mask.has_value());
  float lowest = 1.0f;
  for (std::size_t y = 0; y < mask->rows; ++y) {
    // The plane is enlarged 1.5 times, so the plateau begins at column 450. Starting 30 columns
    // later, about 20 source pixels, keeps the blurred border out of the minimum.
    for (std::size_t x = 900 / 2 + 30; x < 900; ++x) lowest = std::min(lowest, mask->at(y, x));
  }
  EXPECT_GT(lowest, 0.999f);
}

}  // namespace
}  // namespace engine
