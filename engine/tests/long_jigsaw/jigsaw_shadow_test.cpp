// The tile shadow: its sizes from the strength and base, its mask against a plain Gaussian blur of the two
// rectangles, and its darkening of the canvas, clipped at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "long_jigsaw/jigsaw_photos.h"
#include "long_jigsaw/jigsaw_shadow_mask.h"

namespace engine {
namespace {

// Unwraps twice: the outer value() is for the error, the inner one for the absence of a shadow.
// The shadow passed in must therefore be above 0 and small enough to fit.
JigsawShadowParams params_of(float shadow, uint32_t base) { return jigsaw_shadow_params(shadow, base).value().value(); }

TEST(JigsawShadowParams, DerivesTheLayersFromStrengthAndBase) {
  struct Case {
    float shadow;
    uint32_t base;
    float strength;
    int32_t offset_a, spread_a, offset_b, spread_b;
    int32_t reach, pad, margin;
    uint32_t cache_key;
  };
  // For shadow 50 at base 1000 the strength is 50 × 1000 / 2000 = 25. The reach is three times
  // sigma_a, rounded up: 3 × 14.93 gives 45. The pad adds the first layer's offset and spread, 45
  // + 20 + 3 = 68; the margin is 2 more, and the key is ten times the strength.
  const Case cases[] = {
      // 2.5 and 1.5 round away from zero.
      {50, 1000, 25, 20, 3, 12, 2, 45, 68, 70, 250},
      {100, 200, 10, 8, 1, 5, 1, 19, 28, 30, 100},
      // A faint shadow: nothing moves or spreads, the sigma floor is 0.5 and the key at least 1.
      {1, 10, 0.005f, 0, 0, 0, 0, 2, 2, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow << " base " << c.base);
    const JigsawShadowParams p = params_of(c.shadow, c.base);
    EXPECT_FLOAT_EQ(p.strength, c.strength);
    EXPECT_EQ(p.offset_a, c.offset_a);
    EXPECT_EQ(p.spread_a, c.spread_a);
    EXPECT_EQ(p.offset_b, c.offset_b);
    EXPECT_EQ(p.spread_b, c.spread_b);
    EXPECT_NEAR(p.sigma_a, c.strength * 0.57735f + 0.5f, 1e-4);
    EXPECT_NEAR(p.sigma_b, 0.6f * c.strength * 0.57735f + 0.5f, 1e-4);
    EXPECT_EQ(p.reach, c.reach);
    EXPECT_EQ(p.pad, c.pad);
    EXPECT_EQ(p.margin, c.margin);
    EXPECT_EQ(p.cache_key, c.cache_key);
  }
}

TEST(JigsawShadowParams, NoShadowAtZeroOrBelowAndAnErrorWhenItCouldNotFit) {
  // NaN fails every ordered comparison, yet it has to end up as no shadow and not as an error.
  for (const float off : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const auto p = jigsaw_shadow_params(off, 1000);
    ASSERT_TRUE(p.has_value()) << off;
    EXPECT_FALSE(p->has_value()) << off;
  }
  // The slider's top at the largest base stays allowed.
  EXPECT_TRUE(jigsaw_shadow_params(100, 65500).value().has_value());
  // The allowed case above has a strength of 100 × 65500 / 2000 = 3275. Infinity has no integer
  // value, so it must be refused before the offsets are rounded to integers.
  for (const float huge : {1e6f, std::numeric_limits<float>::infinity()}) {
    const auto p = jigsaw_shadow_params(huge, 65500);
    ASSERT_FALSE(p.has_value()) << huge;
    EXPECT_TRUE(p.error().message.starts_with("阴影强度 ")) << p.error().message;
    EXPECT_TRUE(p.error().message.ends_with("像素超过上限 32750")) << p.error().message;
  }
}

// The darker and lighter layers drawn and blurred the plain way, summed with saturation.
cv::Mat reference_mask(uint32_t tile_width, uint32_t tile_height, const JigsawShadowParams& p) {
  // The margin is pad + 2, so this is the tile with one margin on each side.
  const int width = static_cast<int>(tile_width) + 2 * p.pad + 4;
  const int height = static_cast<int>(tile_height) + 2 * p.pad + 4;
  auto layer = [&](int spread, int offset, float sigma, double value) {
    cv::Mat image = cv::Mat::zeros(height, width, CV_8UC1);
    // The tile's corner lies at the margin. The rectangle grows by the spread on each side, then
    // moves right and down by the offset.
    const cv::Rect rect(p.margin - spread + offset, p.margin - spread + offset,
                        static_cast<int>(tile_width) + 2 * spread, static_cast<int>(tile_height) + 2 * spread);
    image(rect).setTo(value);
    // A Gaussian kernel needs an odd size; this one extends three sigmas each way, as the reach of
    // the parameters does for the first layer.
    const int kernel = 2 * static_cast<int>(std::ceil(3.0f * sigma)) + 1;
    cv::GaussianBlur(image, image, cv::Size(kernel, kernel), sigma, sigma, cv::BORDER_CONSTANT);
    return image;
  };
  cv::Mat sum;
  // The layers peak at 102 and 51, so the sum stays at or below 153 and does not saturate.
  cv::add(layer(p.spread_a, p.offset_a, p.sigma_a, 102), layer(p.spread_b, p.offset_b, p.sigma_b, 51), sum);
  return sum;
}

TEST(JigsawShadowMask, MatchesAGaussianBlurOfTheTwoRectangles) {
  struct Case {
    float shadow;
    uint32_t base;
    uint32_t tile_width;
    uint32_t tile_height;
  };
  const Case cases[] = {{50, 200, 30, 20}, {100, 1000, 40, 60}, {1, 10, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow << " tile " << c.tile_width << "x" << c.tile_height);
    const JigsawShadowParams p = params_of(c.shadow, c.base);
    const JigsawShadowMask mask = build_jigsaw_shadow_mask(c.tile_width, c.tile_height, p);
    const cv::Mat reference = reference_mask(c.tile_width, c.tile_height, p);
    ASSERT_EQ(mask.width, static_cast<uint32_t>(reference.cols));
    ASSERT_EQ(mask.height, static_cast<uint32_t>(reference.rows));
    // Keeping the largest difference gives one figure per case instead of a failure per pixel.
    int worst = 0;
    for (uint32_t y = 0; y < mask.height; ++y) {
      for (uint32_t x = 0; x < mask.width; ++x) {
        const int expected = reference.at<uint8_t>(static_cast<int>(y), static_cast<int>(x));
        worst = std::max(worst, std::abs(int{mask.value(x, y)} - expected));
      }
    }
    EXPECT_LE(worst, 2);
  }
}

TEST(JigsawShadowMask, ItsBoxHoldsEveryValueAboveOneAndNoMore) {
  const JigsawShadowParams p = params_of(50, 200);
  const JigsawShadowMask mask = build_jigsaw_shadow_mask(30, 20, p);
  ASSERT_LT(mask.box_left, mask.box_right);
  ASSERT_LT(mask.box_top, mask.box_bottom);
  // The right and bottom of the box are exclusive. The four flags prove that it is tight: each of
  // its edge rows and columns must hold at least one value above 1.
  bool on_left = false, on_right = false, on_top = false, on_bottom = false;
  for (uint32_t y = 0; y < mask.height; ++y) {
    for (uint32_t x = 0; x < mask.width; ++x) {
      if (mask.value(x, y) <= 1) continue;
      ASSERT_TRUE(x >= mask.box_left && x < mask.box_right && y >= mask.box_top && y < mask.box_bottom)
          << x << "," << y;
      on_left |= x == mask.box_left;
      on_right |= x == mask.box_right - 1;
      on_top |= y == mask.box_top;
      on_bottom |= y == mask.box_bottom - 1;
    }
  }
  EXPECT_TRUE(on_left && on_right && on_top && on_bottom);
  // The offset pushes the shadow right and down: more of it lies past the tile's far edges.
  EXPECT_GT(int64_t{mask.box_right} - (p.margin + 30), int64_t{p.margin} - mask.box_left);
}

TEST(JigsawShadowMask, DarkensTheCanvasUnderItClippedAtTheEdges) {
  const JigsawShadowParams p = params_of(50, 200);
  constexpr uint32_t kTileWidth = 12;
  constexpr uint32_t kTileHeight = 8;
  const JigsawShadowMask mask = build_jigsaw_shadow_mask(kTileWidth, kTileHeight, p);
  struct Case {
    const char* what;
    int64_t corner_x;
    int64_t corner_y;
  };
  // These parameters give a pad of 4 + 1 + 11 = 16 and a margin of 18. With the tile's corner at
  // (0, 0) the mask starts at (-18, -18), so its first 18 rows and columns must be skipped.
  const Case cases[] = {
      {"inside", 30, 30},
      {"over the top left corner", 0, 0},
      {"over the bottom right corner", 60, 45},
      {"entirely off the canvas", 500, 500},
  };
  const testing::Rgb base{200, 100, 50};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rgb8Image canvas = testing::solid_image(70, 50, base);
    apply_jigsaw_shadow(canvas, mask, c.corner_x, c.corner_y);
    for (uint32_t y = 0; y < canvas.height; ++y) {
      for (uint32_t x = 0; x < canvas.width; ++x) {
        const int64_t mx = int64_t{x} - (c.corner_x - p.margin);
        const int64_t my = int64_t{y} - (c.corner_y - p.margin);
        const bool in_mask = mx >= 0 && my >= 0 && mx < mask.width && my < mask.height;
        const int v = in_mask ? mask.value(static_cast<uint32_t>(mx), static_cast<uint32_t>(my)) : 0;
        // Values of 0 and 1 change nothing, though the formula would turn 200 into 199 for v = 1.
        // Adding 127 rounds to the nearest: with v = 100, 200 × 155 / 255 = 121.6 becomes 122, not
        // 121.
        auto darkened = [v](int channel) { return v > 1 ? (channel * (255 - v) + 127) / 255 : channel; };
        const testing::Rgb got = testing::pixel_at(canvas, x, y);
        ASSERT_EQ(got.r, darkened(base.r)) << x << "," << y;
        ASSERT_EQ(got.g, darkened(base.g)) << x << "," << y;
        ASSERT_EQ(got.b, darkened(base.b)) << x << "," << y;
      }
    }
  }
}

TEST(JigsawShadowMasks, TilesOfOneSizeShareAMask) {
  JigsawShadowMasks masks(params_of(50, 200));
  const JigsawShadowMask& first = masks.mask_for(30, 20);
  // Equal addresses show that the stored mask was returned and no second one built.
  EXPECT_EQ(&masks.mask_for(30, 20), &first);
  EXPECT_EQ(masks.size(), 1u);
  // Swapped sides count as another size with a mask of its own, 20 + 2 × 16 + 4 = 56 wide, where
  // 16 is the pad.
  EXPECT_EQ(masks.mask_for(20, 30).width, 20u + 2 * 16 + 4);
  EXPECT_EQ(masks.size(), 2u);
}

}  // namespace
}  // namespace engine
