#include "portrait_matting/matte_postprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "portrait_matting/matting_test_support.h"

namespace engine {
namespace {

Rgba8Image uniform(uint32_t width, uint32_t height, uint8_t alpha) {
  Rgba8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 4, 100)};
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = alpha;
  return image;
}

TEST(MattingErosion, PassesFollowTheEdgeAdjustmentAndThePhotoSize) {
  struct Case {
    std::optional<float> edge;
    uint32_t width, height;
    uint32_t passes;
    double fraction;
  };
  const Case cases[] = {
      {std::nullopt, 4000, 3000, 0, 0}, {0.0f, 4000, 3000, 0, 0}, {1.0f, 4000, 3000, 15, 0},
      {0.5f, 1000, 1000, 3, 0},         {1.0f, 100, 100, 2, 0},   {0.25f, 1000, 1000, 2, 0},
      {0.3f, 1000, 1000, 2, 0.2},       {2.0f, 20000, 20000, 25, 0},
  };
  for (const Case& c : cases) {
    const ErosionPlan plan = erosion_plan(c.edge, c.width, c.height);
    EXPECT_EQ(plan.passes, c.passes) << c.edge.value_or(-1) << " on " << c.width << "x" << c.height;
    EXPECT_NEAR(plan.fraction, c.fraction, 1e-6) << c.edge.value_or(-1) << " on " << c.width << "x" << c.height;
  }
}

TEST(MattingErosion, EdgeZeroLeavesAlphaAndEachPassShrinksTheShapeByAPixel) {
  const testing::DrawnShape shape{20, 20, 60, 60};
  const Rgba8Image cutout = testing::shape_cutout(100, 100, shape);
  EXPECT_EQ(erode_alpha(cutout, 0.0f).pixels, cutout.pixels);
  EXPECT_EQ(erode_alpha(cutout, std::nullopt).pixels, cutout.pixels);
  // 0.5 on 100 × 100: Z = 2, N = 1.5, one pass and half of a second.
  const Rgba8Image eroded = erode_alpha(cutout, 0.5f);
  auto alpha = [&](uint32_t x, uint32_t y) { return eroded.pixels[(size_t{y} * 100 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(20, 50), 0);    // the first pass took the border column
  EXPECT_EQ(alpha(21, 50), 128);  // half of the second pass: 127.5 rounded away from zero
  EXPECT_EQ(alpha(22, 50), 255);
  EXPECT_EQ(eroded.pixels[(size_t{50} * 100 + 20) * 4], 200) << "colours stay";
}

TEST(MattingBoxBlur, WindowsOfEvenAndOddSidesAndClampedEdges) {
  EXPECT_EQ(box_window_offset(90), -44);
  EXPECT_EQ(box_window_offset(6), -2);
  EXPECT_EQ(box_window_offset(5), -2);
  EXPECT_EQ(box_window_offset(1), 0);
  // A ramp against a direct sum over the window −2 … +3 with clamped positions.
  FloatPlane plane{13, 7, {}};
  for (uint32_t i = 0; i < 13 * 7; ++i) plane.values.push_back(static_cast<float>((i * 37) % 11));
  const FloatPlane blurred = box_blur_channel(plane, 6);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) {
      double sum = 0;
      for (int dy = -2; dy <= 3; ++dy) {
        for (int dx = -2; dx <= 3; ++dx) {
          const int sx = std::min(std::max(x + dx, 0), 12);
          const int sy = std::min(std::max(y + dy, 0), 6);
          sum += plane.values[static_cast<size_t>(sy * 13 + sx)];
        }
      }
      EXPECT_NEAR(blurred.values[static_cast<size_t>(y * 13 + x)], sum / 36, 1e-4) << x << "," << y;
    }
  }
}

TEST(MattingRefine, OpaqueAreasKeepTheirColourAndAlphaStays) {
  const Rgba8Image cutout = testing::shape_cutout(120, 100, {30, 20, 60, 60});
  const Rgba8Image refined = refine_fg(cutout);
  for (size_t i = 3; i < cutout.pixels.size(); i += 4) ASSERT_EQ(refined.pixels[i], cutout.pixels[i]);
  const size_t centre = (size_t{50} * 120 + 60) * 4;
  EXPECT_EQ((std::vector<uint8_t>(refined.pixels.begin() + centre, refined.pixels.begin() + centre + 3)),
            (std::vector<uint8_t>{200, 120, 40}));
  EXPECT_TRUE(refine_fg(Rgba8Image{}).pixels.empty());
}

TEST(MattingHairBleed, OnlyPixelsBetweenTheThresholdsTakeTheirMostOpaqueNeighboursColour) {
  struct Case {
    uint8_t own;
    bool bled;
  };
  const Case cases[] = {{15, false}, {16, true}, {239, true}, {240, false}};
  for (const Case& c : cases) {
    Rgba8Image image = uniform(5, 5, c.own);
    // The most opaque neighbour (the first of two with 250 in reading order) is white.
    uint8_t* first = &image.pixels[(size_t{0} * 5 + 1) * 4];
    std::fill_n(first, 3, 255);
    first[3] = 250;
    image.pixels[(size_t{4} * 5 + 4) * 4 + 3] = 250;
    const Rgba8Image bled = hair_bleed(image);
    const uint8_t centre = bled.pixels[(size_t{2} * 5 + 2) * 4];
    if (!c.bled) {
      EXPECT_EQ(centre, 100) << int{c.own};
      continue;
    }
    const double w = std::min((250.0 - c.own) / 255.0 * 0.38, 0.38);
    EXPECT_EQ(centre, static_cast<uint8_t>(std::round((1 - w) * 100 + w * 255))) << int{c.own};
    EXPECT_EQ(bled.pixels[(size_t{2} * 5 + 2) * 4 + 3], c.own);
  }
}

}  // namespace
}  // namespace engine
