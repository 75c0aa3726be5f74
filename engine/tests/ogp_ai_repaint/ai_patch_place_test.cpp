/*
 * Checks how a generated patch is cut, scaled and feathered into a photo, and how a crop context
 * is moved to another image size. The tests encode small flat patches as PNG and describe crop and
 * selection with a shared context fixture. The same placement is then seen three ways: as raw
 * placement values, as a blended image and as a separate RGBA layer. Expected colours are worked
 * out by hand from the distance to the selection's border, so a change to the feather or the
 * rounding shows up as exact pixel differences.
 */
#include "ogp_ai_repaint/ai_patch_place.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "image/png_encode.h"
#include "ogp_ai_repaint/ai_crop_context.h"
#include "ogp_ai_repaint/crop_context_fixture.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

using bridge::OgpAiInpaintCropContext;
using engine::testing::crop_context_of;

// A lossless patch file, so that the blended values can be checked exactly.
std::vector<uint8_t> png_patch(const Rgb8Image& image) {
  auto png = encode_png(to_decoded_image(Rgb8Image(image)));
  EXPECT_TRUE(png.has_value());
  // An encoding failure is recorded above, and the empty vector lets the helper return without
  // reading a missing value.
  return png.value_or(std::vector<uint8_t>{});
}

uint8_t red_at(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels[(size_t{y} * image.width + x) * 3];
}

// The feather is measured in output pixels after scaling, rounded down and capped. 300 × 200 gives
// 100, cut to 12; 10 × 40 gives 5; a side of 1 gives 0, which means a hard edge.
TEST(PlaceAiPatch, TheFeatherIsHalfTheShorterSelectionSideUpToTwelve) {
  const auto patch = png_patch(engine::testing::solid_rgb8(8, 8, 1, 2, 3));
  struct FeatherCase {
    double sel_w, sel_h;
    uint32_t width, height, ref_w, ref_h;
    int32_t feather;
  };
  for (const auto& c : {FeatherCase{300, 200, 400, 400, 0, 0, 12}, FeatherCase{10, 40, 400, 400, 0, 0, 5},
                        // Rendered at a quarter of the context size: 40 × 10 output pixels.
                        FeatherCase{160, 40, 100, 100, 400, 400, 5}, FeatherCase{1, 1, 400, 400, 0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.sel_w << "x" << c.sel_h << " at " << c.width);
    // The reference size is the image the context was measured in. Zeros mean that the context
    // already fits the output, so 400 → 100 scales by a quarter and 0 leaves the numbers alone.
    const auto placed = place_ai_patch(patch, crop_context_of(0, 0, c.sel_w, c.sel_h, 0, 0, c.sel_w, c.sel_h),
                                       c.width, c.height, c.ref_w, c.ref_h);
    ASSERT_TRUE(placed.has_value()) << placed.error().text();
    EXPECT_EQ(placed->feather, c.feather);
  }
}

TEST(PlaceAiPatch, APatchOfAnotherAspectKeepsItsTopLeftPart) {
  // Left half 50, right half 250: a 5 × 5 crop takes the top-left 10 × 10 (not a centred part) and halves it.
  Rgb8Image wide = engine::testing::solid_rgb8(20, 10, 50, 50, 50);
  for (uint32_t y = 0; y < 10; ++y) {
    // The right half is made bright so that a centred cut, or squeezing the whole patch into the
    // crop, would let 250 into the result.
    for (uint32_t x = 10; x < 20; ++x) std::fill_n(wide.pixels.begin() + (y * 20 + x) * 3, 3, 250);
  }
  const auto placed = place_ai_patch(png_patch(wide), crop_context_of(0, 0, 5, 5, 1, 1, 3, 3), 20, 20, 0, 0);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(placed->patch.width, 5u);
  EXPECT_EQ(placed->patch.height, 5u);
  // 75 bytes are 5 × 5 pixels of three channels, all from the dark half.
  EXPECT_EQ(placed->patch.pixels, std::vector<uint8_t>(75, 50));
  EXPECT_EQ(placed->offset_x, 1u);
  EXPECT_EQ(placed->selection_width, 3u);
}

TEST(PlaceAiPatch, BytesThatAreNoImageFailToDecode) {
  const auto placed =
      place_ai_patch(std::vector<uint8_t>{0xFF, 0xD8, 1, 2}, crop_context_of(0, 0, 4, 4, 0, 0, 4, 4), 8, 8, 0, 0);
  ASSERT_FALSE(placed.has_value());
  // The message names the decoding step whatever the bytes are, and the underlying reason is kept
  // among the causes.
  EXPECT_EQ(placed.error().message, "decode patch jpeg");
  EXPECT_FALSE(placed.error().causes.empty());
}

struct BlendCase {
  uint32_t x, y;
  uint8_t expected;
};

// The weight is the distance from the pixel's centre to the nearest selection border, divided by
// the feather: 0.5 / 2 = 0.25 gives 10 + 0.25 × 200 = 60, and 0.75 gives 160. The corner (6, 6) is
// also 60, so the weights of the two axes are not multiplied. Pixels of the crop outside the
// selection, such as (5, 8), keep the photo's value.
TEST(BlendAiPatch, TheSelectionTakesThePatchWithASoftEdge) {
  // 20 × 20 of 10, a patch of 210 over the crop (4, 4, 8, 8) and the selection (6, 6, 4, 4): feather 2.
  const Rgb8Image image = engine::testing::solid_rgb8(20, 20, 10, 10, 10);
  const auto patch = png_patch(engine::testing::solid_rgb8(8, 8, 210, 210, 210));
  const auto out = blend_ai_patch(image, patch, crop_context_of(4, 4, 8, 8, 6, 6, 4, 4), 0, 0);
  ASSERT_TRUE(out.has_value()) << out.error().text();
  // Edge pixels are 0.5 from the selection's border (a = 0.25), inner ones 1.5 (a = 0.75).
  for (const auto& c : {BlendCase{5, 8, 10}, BlendCase{6, 8, 60}, BlendCase{7, 8, 160}, BlendCase{8, 8, 160},
                        BlendCase{9, 8, 60}, BlendCase{10, 8, 10}, BlendCase{6, 6, 60}, BlendCase{8, 5, 10},
                        BlendCase{8, 10, 10}}) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(red_at(*out, c.x, c.y), c.expected);
  }
  EXPECT_EQ(red_at(image, 8, 8), 10);  // the input is not changed
}

// The layer carries the patch colour unmultiplied and puts the blend weight into alpha, so whoever
// composites it must apply the alpha. Scaling by 2 turns the selection 6..10 into 12..20 and the
// feather into 8 / 2 = 4. Outside the selection all four bytes are zero.
TEST(RenderAiPatchLayer, AlphaIsTheBlendWeightAtTheOutputSize) {
  // The context of a 20 × 20 image rendered at 40 × 40: the selection covers 12..20, feather 4.
  const auto patch = png_patch(engine::testing::solid_rgb8(8, 8, 210, 120, 30));
  const auto layer = render_ai_patch_layer(40, 40, patch, crop_context_of(4, 4, 8, 8, 6, 6, 4, 4), 20, 20);
  ASSERT_TRUE(layer.has_value()) << layer.error().text();
  ASSERT_EQ(layer->pixels.size(), 40u * 40 * 4);
  const auto pixel = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = layer->pixels.data() + (size_t{y} * 40 + x) * 4;
    return std::vector<uint8_t>(p, p + 4);
  };
  EXPECT_EQ(pixel(11, 16), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(12, 16), (std::vector<uint8_t>{210, 120, 30, 32}));   // d = 0.5: round(0.125 × 255)
  // Pixel 16 has its centre at 16.5, which is 3.5 from the right border at 20 and 4.5 from the
  // left one, so the nearer right border decides.
  EXPECT_EQ(pixel(16, 16), (std::vector<uint8_t>{210, 120, 30, 223}));  // d = 3.5: round(0.875 × 255)
  EXPECT_EQ(pixel(20, 16), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(RescaleCropContext, ScalesRoundsAndClampsIntoTheImage) {
  // The values are fractional, negative and too large on purpose, so that rounding and clamping
  // both have work to do.
  OgpAiInpaintCropContext c = crop_context_of(10.4, -3, 50.6, 20, 20.2, 0.4, 10, 1000);
  c.upload_scale = 11;
  c.upload_patch_width = 880;
  c.api_output_width = 1024;
  // A 0 × 0 source keeps the factor 1: rounded to whole pixels and clamped into a 40 × 30 image.
  const OgpAiInpaintCropContext same = rescale_crop_context(c, 40, 30, 0, 0);
  // The expectation starts as a copy of the input, so the upload scale and the patch and output
  // sizes must come through unchanged; only the crop and the selection are adjusted.
  EXPECT_EQ(same, [&] {
    OgpAiInpaintCropContext e = c;
    e.crop_left = 0;  // round(10.4) = 10, but at most 40 − 40
    e.crop_width = 40;
    // The selection is rounded as an offset within the crop (20.2 − 10.4 = 9.8) and then added to
    // the clamped crop origin, so it moves together with the crop.
    e.selection_left = 10;  // round(9.8) + 0 = 10
    e.selection_width = 10;
    e.crop_top = 0;
    e.crop_height = 20;
    e.selection_top = 0;  // round(3.4) + 0 = 3, at most 30 − 30
    e.selection_height = 30;
    return e;
  }());
  // Half the size: a 100 × 60 source into 50 × 30.
  const OgpAiInpaintCropContext half =
      rescale_crop_context(crop_context_of(20, 10, 40, 20, 30, 14, 10, 6), 50, 30, 100, 60);
  EXPECT_EQ(half.crop_left, 10);
  EXPECT_EQ(half.crop_width, 20);
  // The offset inside the crop is halved and added to the new crop start: (30 − 20) / 2 + 10 = 15.
  // Vertically it is (14 − 10) / 2 + 5 = 7.
  EXPECT_EQ(half.selection_left, 15);
  EXPECT_EQ(half.selection_width, 5);
  EXPECT_EQ(half.crop_top, 5);
  EXPECT_EQ(half.selection_top, 7);
  EXPECT_EQ(half.selection_height, 3);
}

// The span grows outwards to whole pixels: 2.5 + 3 covers 2.5..5.5, which becomes 2..6, so start 2
// and length 4. The length is at least 1, even when it was read as zero. A start beyond the limit
// of 10 is kept, again with length 1.
TEST(SnapPixelSpan, ValuesThatAreNotFiniteAreReadAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(snap_pixel_span(nan, 5, 10), (PixelSpan{0, 5}));
  EXPECT_EQ(snap_pixel_span(2, std::numeric_limits<double>::infinity(), 10), (PixelSpan{2, 1}));
  EXPECT_EQ(snap_pixel_span(2.5, 3, 10), (PixelSpan{2, 4}));
  EXPECT_EQ(snap_pixel_span(12, 3, 10), (PixelSpan{12, 1}));
}

}  // namespace
}  // namespace engine
