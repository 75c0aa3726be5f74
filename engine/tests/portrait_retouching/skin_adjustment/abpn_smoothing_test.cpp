/*
 * Checks the steps around a gray layer: choosing downscale factors, building the feather mask,
 * resampling the layer and blending it into a face or body image. The blend tests state colours in
 * linear sRGB, convert them to the ProPhoto working space for the call, and convert the result
 * back before comparing. Their tolerances therefore also cover the error of both matrix products.
 */
#include "portrait_retouching/skin_adjustment/abpn_smoothing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

Rgb3f abpn_test_multiply(const Matrix3f& m, const Rgb3f& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// A uniform image given by its linear sRGB value.
WorkingRgb abpn_test_image(uint32_t width, uint32_t height, const Rgb3f& linearSrgb) {
  const Rgb3f working = abpn_test_multiply(srgb_to_prophoto_matrix(), linearSrgb);
  WorkingRgb image{{}, width, height};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) image.data.insert(image.data.end(), working.begin(), working.end());
  return image;
}

// The pixel argument counts pixels, row × width + column, and is scaled by 3 here to reach the
// interleaved floats.
Rgb3f abpn_test_linear_at(const WorkingRgb& image, std::size_t pixel) {
  return abpn_test_multiply(prophoto_to_srgb_matrix(),
                            {image.data[pixel * 3], image.data[pixel * 3 + 1], image.data[pixel * 3 + 2]});
}

// The shape puts height before width, the reverse of the parameter order.
GrayLayer abpn_test_layer(uint32_t width, uint32_t height, int64_t channels, float value) {
  return {{1, channels, height, width}, std::vector<float>(static_cast<std::size_t>(channels) * width * height, value)};
}

TEST(AbpnSmoothing, DownscaleFactorsFollowThe1024Blocks) {
  struct Case {
    uint32_t width, height, factorX, factorY, outWidth, outHeight;
  };
  // The axes are independent and the divisions truncate: 6000 / 1024 gives 5 and 4000 / 1024 gives
  // 3, so the output is 1200 × 1333 and the aspect ratio changes. A side of 1 would give factor 0,
  // which is held at 1.
  for (const Case& c : {Case{1000, 800, 1, 1, 1000, 800}, Case{2047, 100, 1, 1, 2047, 100},
                        Case{6000, 4000, 5, 3, 1200, 1333}, Case{1, 3000, 1, 2, 1, 1500}}) {
    const AbpnDownscale d = abpn_downscale_factors(c.width, c.height);
    EXPECT_EQ(d.factor_x, c.factorX) << c.width;
    EXPECT_EQ(d.factor_y, c.factorY) << c.height;
    EXPECT_EQ(d.width, c.outWidth);
    EXPECT_EQ(d.height, c.outHeight);
  }
}

TEST(AbpnSmoothing, FeatherMaskIsTheMapAtItsOwnSizeAndExtrapolatesWhenEnlarged) {
  const FloatGrid same = roi_feather_mask(500, 500);
  EXPECT_EQ(same.values, abpn_feather_map().values);
  EXPECT_EQ(same.at(0, 250), 0.0f);
  EXPECT_EQ(same.at(250, 0), 0.0f);
  EXPECT_EQ(same.at(250, 250), 1.0f);
  // The far edge differs from the near one: the last row is 0.05, not 0, and 18 rows further in
  // the ramp has reached 0.95.
  EXPECT_NEAR(same.at(499, 250), 0.05f, 1e-6f);
  EXPECT_NEAR(same.at(481, 250), 0.95f, 1e-6f);
  // Row 0 of the doubled mask samples the map at (0 + 0.5) / 2 − 0.5 = −0.25. With a ramp of 0.05
  // per row that extrapolates to −0.0125, so an enlarged mask can be slightly negative.
  EXPECT_NEAR(roi_feather_mask(1000, 1000).at(0, 500), -0.0125f, 1e-6f);
}

TEST(AbpnSmoothing, LayerResamplingKeepsChannelsAndSize) {
  GrayLayer layer{{1, 3, 2, 2}, {0, 1, 0, 1, 2, 2, 2, 2, 5, 5, 7, 7}};
  const GrayLayer out = abpn_resample_layer(layer, 4, 4);
  EXPECT_EQ(out.shape, (std::array<int64_t, 4>{1, 3, 4, 4}));
  // Column 1 samples at 1.5 / 2 − 0.5 = 0.25, between the values 0 and 1.
  EXPECT_NEAR(out.values[1], 0.25f, 1e-6f);       // channel 0, row 0, column 1
  EXPECT_NEAR(out.values[0], -0.25f, 1e-6f);      // unclamped fraction at the edge
  EXPECT_NEAR(out.values[16 + 5], 2.0f, 1e-6f);   // constant channel
  EXPECT_NEAR(out.values[32 + 4], 5.5f, 1e-6f);   // channel 2, row 1: 0.75·5 + 0.25·7
}

TEST(AbpnSmoothing, StrengthZeroOnlyClipsToTheGamut) {
  WorkingRgb region = abpn_test_image(40, 30, {0.3f, 0.5f, 0.7f});
  const Rgb3f outside = abpn_test_multiply(srgb_to_prophoto_matrix(), {1.5f, 0.5f, -0.2f});
  std::copy(outside.begin(), outside.end(), region.data.begin());
  // Both passes must leave colours inside the gamut alone: the first has strength 0, the second
  // has full strength with a layer of 0.5, the neutral gray.
  for (const float layerValue : {0.9f, 0.5f}) {
    const float strength = layerValue == 0.5f ? 1.0f : 0.0f;
    const WorkingRgb out = apply_abpn_face(region, abpn_test_layer(40, 30, 1, layerValue), strength);
    const Rgb3f clipped = abpn_test_linear_at(out, 0);
    EXPECT_NEAR(clipped[0], 1.0f, 1e-4f);
    EXPECT_NEAR(clipped[1], 0.5f, 1e-4f);
    EXPECT_NEAR(clipped[2], 0.0f, 1e-4f);
    // Starts at 1 because pixel 0 holds the out-of-gamut colour.
    for (std::size_t pixel = 1; pixel < 1200; pixel += 97) {
      const Rgb3f kept = abpn_test_linear_at(out, pixel);
      EXPECT_NEAR(kept[0], 0.3f, 1e-4f);
      EXPECT_NEAR(kept[2], 0.7f, 1e-4f);
    }
  }
}

TEST(AbpnSmoothing, BodyBlendFollowsTheMask) {
  // The image helper takes linear values, so encoded 0.5 is decoded first. The 0.625 expected
  // below is an encoded value as well.
  const float halfEncoded = srgb_decode(0.5f);
  const WorkingRgb image = abpn_test_image(100, 100, {halfEncoded, halfEncoded, halfEncoded});
  const GrayLayer layer = abpn_test_layer(100, 100, 3, 0.75f);
  const auto full = apply_abpn_body(image, layer, FloatGrid(100, 100, 1.0f), 1.0f);
  ASSERT_TRUE(full.has_value());
  EXPECT_NEAR(srgb_encode(abpn_test_linear_at(*full, 50 * 100 + 50)[1]), 0.625f, 1e-4f);
  const auto none = apply_abpn_body(image, layer, FloatGrid(100, 100, 0.0f), 1.0f);
  ASSERT_TRUE(none.has_value());
  // In an image 100 wide, a step of 101 walks the diagonal and so visits each row and column once.
  for (std::size_t pixel = 0; pixel < 10000; pixel += 101)
    EXPECT_NEAR(abpn_test_linear_at(*none, pixel)[0], halfEncoded, 1e-4f);
  const auto wrong = apply_abpn_body(image, layer, FloatGrid(99, 100, 1.0f), 1.0f);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), "body_mask 尺寸与图不一致");
}

}  // namespace
}  // namespace engine
