/*
 * Checks alpha erosion, box blur, foreground refinement and hair bleed against references computed
 * by plain loops or by hand. uniform and patterned supply the images; direct_box_means recomputes
 * the blur window by window, and the refinement test builds its whole expected picture on it.
 * Pixels are interleaved RGBA, so an index ends in × 4 + 3 for alpha and × 4 + c for a colour
 * channel.
 */
#include "portrait_matting/matte_postprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "portrait_matting/matting_test_support.h"

namespace engine {
namespace {

// Fills all bytes with 100 and then overwrites alpha, so a colour other than 100 in a result shows
// that another pixel was mixed in.
Rgba8Image uniform(uint32_t width, uint32_t height, uint8_t alpha) {
  Rgba8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 4, 100)};
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = alpha;
  return image;
}

// Colours and alpha that vary from pixel to pixel, so windows and edges all matter.
Rgba8Image patterned(uint32_t width, uint32_t height) {
  Rgba8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  // 97 is odd, so i × 97 alone would repeat after 256 bytes; the extra step at every seventh byte
  // breaks that period.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>((i * 97 + i / 7 * 13) % 256);
  return image;
}

// Means over the k-square windows, positions outside clamped to the edge: each window summed afresh, its rows
// first and then its column of row sums.
std::vector<float> direct_box_means(const std::vector<float>& plane, int width, int height, int k) {
  // The window runs from offset to offset + k − 1: −2 … 3 for k = 6, −44 … 45 for k = 90.
  const int offset = box_window_offset(static_cast<uint32_t>(k));
  auto clamp = [](int v, int size) { return std::min(std::max(v, 0), size - 1); };
  // Row sums stay undivided and in double, so rounding to float happens once, at the division by k
  // × k.
  std::vector<double> rows(plane.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int d = offset; d < offset + k; ++d) sum += plane[static_cast<size_t>(y * width + clamp(x + d, width))];
      rows[static_cast<size_t>(y * width + x)] = sum;
    }
  }
  std::vector<float> means(plane.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int d = offset; d < offset + k; ++d) sum += rows[static_cast<size_t>(clamp(y + d, height) * width + x)];
      means[static_cast<size_t>(y * width + x)] = static_cast<float>(sum / (k * k));
    }
  }
  return means;
}

TEST(MattingErosion, PassesFollowTheEdgeAdjustmentAndThePhotoSize) {
  struct Case {
    std::optional<float> edge;
    uint32_t width, height;
    uint32_t passes;
    double fraction;
  };
  // The rows fit N = 1 + edge × (Z − 1), where passes is the whole part of N and fraction the
  // rest. With Z = 5 for 1000 × 1000, an edge of 0.3 gives N = 2.2: two passes and 0.2 of a third.
  // An unset edge and an edge of 0 both give no pass, and the last row pins 25 passes for an edge
  // above 1 on a very large photo.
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
  // The square covers columns and rows 20 … 79, so row 50 is far from the top and bottom borders
  // and shows the horizontal erosion alone.
  const testing::DrawnShape shape{20, 20, 60, 60};
  const Rgba8Image cutout = testing::shape_cutout(100, 100, shape);
  EXPECT_EQ(erode_alpha(cutout, 0.0f).pixels, cutout.pixels);
  EXPECT_EQ(erode_alpha(cutout, std::nullopt).pixels, cutout.pixels);
  // 0.5 on 100 × 100: Z = 2, N = 1.5, one pass and half of a second.
  const Rgba8Image eroded = erode_alpha(cutout, 0.5f);
  auto alpha = [&](uint32_t x, uint32_t y) { return eroded.pixels[(size_t{y} * 100 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(20, 50), 0);    // the first pass took the border column
  EXPECT_EQ(alpha(21, 50), 128);  // half of the second pass: 127.5 rounded away from zero
  // Two passes reach two pixels inwards at most, so the third column keeps full alpha.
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
          // Clamped positions count again instead of dropping out, which keeps the divisor at 36.
          // At x = 0 the offsets −2, −1 and 0 all read column 0, so it enters the sum three times.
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
  // At alpha 1 the fusion formula reduces to f + (colour − f), the input colour itself, although
  // the wide window reaches past the square's border here.
  EXPECT_EQ((std::vector<uint8_t>(refined.pixels.begin() + centre, refined.pixels.begin() + centre + 3)),
            (std::vector<uint8_t>{200, 120, 40}));
  EXPECT_TRUE(refine_fg(Rgba8Image{}).pixels.empty());
}

TEST(MattingErosion, AWideSquareEqualsThatManySinglePassesAndTheDirectWindowMinimum) {
  const Rgba8Image source = patterned(13, 9);
  // Radius 7 spans 15 pixels, more than either side of the 13 × 9 image, so this row covers
  // windows cut off on both sides at once.
  for (uint32_t radius : {1u, 2u, 4u, 7u}) {
    Rgba8Image square = source;
    erode_alpha_square(square, radius);
    Rgba8Image passes = source;
    for (uint32_t i = 0; i < radius; ++i) erode_alpha_once(passes);
    EXPECT_EQ(square.pixels, passes.pixels) << "radius " << radius;
    const auto r = static_cast<int>(radius);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 13; ++x) {
        uint8_t least = 255;
        // The window is cut at the border rather than clamped; for a minimum both give the same
        // result, because clamping merely repeats pixels already read.
        for (int sy = std::max(y - r, 0); sy <= std::min(y + r, 8); ++sy) {
          for (int sx = std::max(x - r, 0); sx <= std::min(x + r, 12); ++sx) {
            least = std::min(least, source.pixels[static_cast<size_t>(sy * 13 + sx) * 4 + 3]);
          }
        }
        ASSERT_EQ(square.pixels[static_cast<size_t>(y * 13 + x) * 4 + 3], least) << radius << " at " << x << "," << y;
      }
    }
  }
}

TEST(MattingRefine, ColoursFollowTwoFusionPassesOfDirectWindowMeans) {
  // Wider than one strip of the vertical pass and taller than the wide window, on a varied picture.
  const int width = 270;
  const int height = 95;
  const Rgba8Image cutout = patterned(width, height);
  const Rgba8Image refined = refine_fg(cutout);
  const size_t count = static_cast<size_t>(width * height);
  std::vector<float> alpha(count);
  for (size_t i = 0; i < count; ++i) alpha[i] = cutout.pixels[i * 4 + 3] / 255.0f;
  // Counts differing samples over all three channels: 270 × 95 × 3 = 76950 of them, so the limit
  // below is 769, about one in a hundred.
  int off_by_one = 0;
  for (size_t c = 0; c < 3; ++c) {
    std::vector<float> colour(count);
    for (size_t i = 0; i < count; ++i) colour[i] = cutout.pixels[i * 4 + c] / 255.0f;
    // Both estimates start from the cut-out's own colour. colour itself is never updated, because
    // each pass corrects against the original value.
    std::vector<float> fg = colour;
    std::vector<float> bg = colour;
    // The order matters: the wide window spreads colour into large soft areas, then the narrow one
    // starts from that result and restores local detail.
    for (int r : {90, 6}) {
      std::vector<float> weighted_fg(count);
      std::vector<float> weighted_bg(count);
      for (size_t i = 0; i < count; ++i) {
        weighted_fg[i] = fg[i] * alpha[i];
        weighted_bg[i] = bg[i] * (1.0f - alpha[i]);
      }
      const std::vector<float> blurred_alpha = direct_box_means(alpha, width, height, r);
      const std::vector<float> mean_fg = direct_box_means(weighted_fg, width, height, r);
      const std::vector<float> mean_bg = direct_box_means(weighted_bg, width, height, r);
      for (size_t i = 0; i < count; ++i) {
        const float a = alpha[i];
        // Dividing by the blurred alpha turns the weighted mean into a mean over the foreground.
        // The small term keeps the division finite where a whole window has alpha 0; the next line
        // does the same for alpha 1.
        const float f = mean_fg[i] / (blurred_alpha[i] + 1e-5f);
        const float b = mean_bg[i] / ((1.0f - blurred_alpha[i]) + 1e-5f);
        // Adds back, scaled by alpha, what the blend of f and b misses of the real colour. With a
        // = 0.5, f = 0.8, b = 0.2 and colour 0.6 the blend is 0.5, so the result is 0.8 + 0.5 ×
        // 0.1 = 0.85.
        fg[i] = std::min(std::max(f + a * (colour[i] - a * f - (1.0f - a) * b), 0.0f), 1.0f);
        // The background takes the plain mean, without the correction or the clamp the foreground
        // gets.
        bg[i] = b;
      }
    }
    for (size_t i = 0; i < count; ++i) {
      const int expected = static_cast<int>(std::round(fg[i] * 255.0));
      const int got = refined.pixels[i * 4 + c];
      ASSERT_LE(std::abs(got - expected), 1) << "channel " << c << " pixel " << i;
      off_by_one += got != expected;
    }
  }
  // Only sums taken in another order may differ, and then by a rounding step at most.
  EXPECT_LT(off_by_one, static_cast<int>(count * 3 / 100));
  for (size_t i = 3; i < cutout.pixels.size(); i += 4) ASSERT_EQ(refined.pixels[i], cutout.pixels[i]);
}

TEST(MattingHairBleed, OnlyPixelsBetweenTheThresholdsTakeTheirMostOpaqueNeighboursColour) {
  struct Case {
    uint8_t own;
    bool bled;
  };
  // Both limits are tested from each side: alpha 16 … 239 bleeds, 15 and 240 stay as they are.
  const Case cases[] = {{15, false}, {16, true}, {239, true}, {240, false}};
  for (const Case& c : cases) {
    Rgba8Image image = uniform(5, 5, c.own);
    // The most opaque neighbour (the first of two with 250 in reading order) is white.
    uint8_t* first = &image.pixels[(size_t{0} * 5 + 1) * 4];
    std::fill_n(first, 3, 255);
    first[3] = 250;
    // This rival in the far corner keeps colour 100. If a tie went to the later pixel, the centre
    // would stay 100 and the bled cases would fail.
    image.pixels[(size_t{4} * 5 + 4) * 4 + 3] = 250;
    const Rgba8Image bled = hair_bleed(image);
    const uint8_t centre = bled.pixels[(size_t{2} * 5 + 2) * 4];
    if (!c.bled) {
      EXPECT_EQ(centre, 100) << int{c.own};
      continue;
    }
    // The weight grows with the alpha gap. For own = 16 it is 234 / 255 × 0.38 ≈ 0.349, giving
    // 154; for own = 239 it is about 0.016, giving 103, still distinct from an untouched 100.
    const double w = std::min((250.0 - c.own) / 255.0 * 0.38, 0.38);
    EXPECT_EQ(centre, static_cast<uint8_t>(std::round((1 - w) * 100 + w * 255))) << int{c.own};
    EXPECT_EQ(bled.pixels[(size_t{2} * 5 + 2) * 4 + 3], c.own);
  }
}

}  // namespace
}  // namespace engine
