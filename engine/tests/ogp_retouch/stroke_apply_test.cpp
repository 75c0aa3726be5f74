/*
 * Checks the stroke painter and its sampling, blur and sigma helpers on small images whose results
 * can be worked out by hand. Most tests copy the ramp photo, let apply_clone_stamp_strokes change
 * the copy in place and compare it with values taken from the untouched photo. Hard dabs keep the
 * painted area to a known 3 × 3 block, and since neighbouring ramp pixels differ, an offset wrong
 * by one pixel shows. Where no restore image is needed, the painter gets nullptr.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "ogp_retouch/blur_strokes.h"
#include "ogp_retouch/clone_stamp_apply.h"
#include "ogp_retouch/stroke_paint.h"
#include "ogp_retouch/retouch_test_images.h"

namespace engine {
namespace {

using bridge::OgpCloneStampStroke;
using RetouchPixel = std::array<uint8_t, 3>;

// Does no bounds check; x and y must lie inside the image.
RetouchPixel pixel_of(const Rgb8Image& image, uint32_t x, uint32_t y) {
  const uint8_t* p = image.pixels.data() + (size_t{y} * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// A hard brush of radius 2 covers exactly the 3 × 3 pixels around an integer point.
OgpCloneStampStroke dab(uint32_t kind, float x, float y, float source_x = 0, float source_y = 0, float opacity = 1) {
  // Source and opacity have defaults because restore and blur dabs ignore the source.
  return {.points = {x, y}, .brush_radius = 2, .source_x = source_x, .source_y = source_y, .opacity = opacity,
          .hardness = 1, .kind = kind, .commit_seq = 0};
}

// Adding 1 on the left instead of subtracting it from the centre avoids unsigned wrap-around when
// the centre is 0.
bool in_block(uint32_t x, uint32_t y, uint32_t cx, uint32_t cy) {
  return x + 1 >= cx && x <= cx + 1 && y + 1 >= cy && y <= cy + 1;
}

TEST(SampleRgbBilinear, InterpolatesAndRepeatsTheEdgesOutside) {
  const Rgb8Image image = engine::testing::retouch_ramp();
  EXPECT_EQ(sample_rgb_bilinear(image, 3, 4), pixel_of(image, 3, 4));
  // Halfway between x 3 and 4: R 18 and 24 → 21; G unchanged; B (mean of 219 and 0 = 109.5) rounds up.
  EXPECT_EQ(sample_rgb_bilinear(image, 3.5f, 4), (RetouchPixel{21, 32, 110}));
  // Coordinates are clamped per axis: x 400 becomes 39 while y 12 stays. An image without pixels
  // gives black instead of a read.
  EXPECT_EQ(sample_rgb_bilinear(image, -7, -2), pixel_of(image, 0, 0));
  EXPECT_EQ(sample_rgb_bilinear(image, 400, 12), pixel_of(image, 39, 12));
  EXPECT_EQ(sample_rgb_bilinear(Rgb8Image{}, 1, 1), (RetouchPixel{0, 0, 0}));
}

TEST(ApplyCloneStampStrokes, ACloneStrokeCopiesFromTheSourceOffsetInsideItsDisc) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image canvas = before;
  // The offset is (20, 15) − (10, 10) = (10, 5), so (9, 9) must show the old (19, 14). The loop
  // covers the whole photo to prove that nothing outside the block changed.
  apply_clone_stamp_strokes(canvas, nullptr, std::vector{dab(0, 10, 10, 20, 15)}, 1);
  for (uint32_t y = 0; y < 30; ++y) {
    for (uint32_t x = 0; x < 40; ++x) {
      const RetouchPixel expected = in_block(x, y, 10, 10) ? pixel_of(before, x + 10, y + 5) : pixel_of(before, x, y);
      ASSERT_EQ(pixel_of(canvas, x, y), expected) << x << "," << y;
    }
  }
}

TEST(ApplyCloneStampStrokes, OverlappingCloneStrokesReadThePhotoAsItWasBeforeTheCall) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image canvas = before;
  // The second stroke copies from where the first one painted.
  apply_clone_stamp_strokes(canvas, nullptr, std::vector{dab(0, 10, 10, 20, 15), dab(0, 25, 15, 10, 10)}, 1);
  // Reading the canvas instead would give the colour of (20, 15), which the first stroke had just
  // put at (10, 10).
  EXPECT_EQ(pixel_of(canvas, 25, 15), pixel_of(before, 10, 10));
  EXPECT_EQ(pixel_of(canvas, 26, 16), pixel_of(before, 11, 11));
}

// Where the source runs past the photo's edge nothing is copied (no smear of its edge pixels): those pixels
// keep their colour, the rest of the dab copies as ever.
TEST(ApplyCloneStampStrokes, ASourceOutsideThePhotoLeavesThosePixelsAlone) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image canvas = before;
  // The offset is (−10, −10): (9, 9) would read (−1, −1) and (11, 9) would read (1, −1), both
  // outside, while (11, 11) reads (1, 1). One coordinate outside is enough to skip a pixel.
  apply_clone_stamp_strokes(canvas, nullptr, std::vector{dab(0, 10, 10, 0, 0)}, 1);
  EXPECT_EQ(pixel_of(canvas, 9, 9), pixel_of(before, 9, 9));
  EXPECT_EQ(pixel_of(canvas, 9, 10), pixel_of(before, 9, 10));
  EXPECT_EQ(pixel_of(canvas, 11, 9), pixel_of(before, 11, 9));
  EXPECT_EQ(pixel_of(canvas, 11, 11), pixel_of(before, 1, 1));
  EXPECT_EQ(pixel_of(canvas, 10, 10), pixel_of(before, 0, 0));
}

TEST(ApplyCloneStampStrokes, OpacityIsClampedAndBlendsWithRounding) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  const Rgb8Image source = engine::testing::retouch_ramp(40, 30);
  Rgb8Image restore = source;
  // An inverted restore image differs from the photo in each channel, since v = 255 − v has no
  // whole solution, so restoring at full opacity must show.
  for (auto& v : restore.pixels) v = static_cast<uint8_t>(255 - v);
  for (uint32_t kind : {0u, 1u, 2u, 3u, 4u, 7u}) {
    SCOPED_TRACE(kind);
    Rgb8Image zero = before;
    apply_clone_stamp_strokes(zero, &restore, std::vector{dab(kind, 10, 10, 20, 15, 0)}, 1);
    EXPECT_EQ(zero.pixels, before.pixels);
    Rgb8Image one = before, above = before;
    apply_clone_stamp_strokes(one, &restore, std::vector{dab(kind, 10, 10, 20, 15, 1)}, 1);
    apply_clone_stamp_strokes(above, &restore, std::vector{dab(kind, 10, 10, 20, 15, 5)}, 1);
    // Without this check, a kind that painted nothing would pass both the zero and the clamping
    // comparison.
    EXPECT_NE(one.pixels, before.pixels);
    EXPECT_EQ(above.pixels, one.pixels);
  }
  Rgb8Image half = before;
  apply_clone_stamp_strokes(half, nullptr, std::vector{dab(0, 10, 10, 20, 15, 0.5f)}, 1);
  // R: 60 under the source 120 → 90; B: 0 under the source 57 → 28.5, rounded away from zero.
  EXPECT_EQ(pixel_of(before, 10, 10), (RetouchPixel{60, 80, 0}));
  EXPECT_EQ(pixel_of(before, 20, 15), (RetouchPixel{120, 120, 57}));
  EXPECT_EQ(pixel_of(half, 10, 10), (RetouchPixel{90, 100, 29}));
}

TEST(ApplyCloneStampStrokes, KindsAboveFourCloneAndRestoreKindsNeedARestoreSource) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image as_zero = before, as_seven = before;
  apply_clone_stamp_strokes(as_zero, nullptr, std::vector{dab(0, 10, 10, 20, 15)}, 1);
  apply_clone_stamp_strokes(as_seven, nullptr, std::vector{dab(7, 10, 10, 20, 15)}, 1);
  EXPECT_EQ(as_seven.pixels, as_zero.pixels);
  // Without a restore image these kinds are skipped; they do not fall back to cloning.
  for (uint32_t kind : {1u, 3u, 4u}) {
    Rgb8Image canvas = before;
    apply_clone_stamp_strokes(canvas, nullptr, std::vector{dab(kind, 10, 10)}, 1);
    EXPECT_EQ(canvas.pixels, before.pixels) << kind;
  }
}

TEST(ApplyCloneStampStrokes, RestoreStrokesFollowThePathAndDabsOnlyTheirPoints) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image restore = before;
  for (auto& v : restore.pixels) v = static_cast<uint8_t>(255 - v);
  OgpCloneStampStroke path = dab(1, 10, 10);
  // Two points 10 pixels apart on one row, far enough for the brush discs not to touch, so the
  // filled gap tells the two kinds apart.
  path.points = {10, 10, 20, 10};
  OgpCloneStampStroke dabs = path;
  dabs.kind = 4;
  Rgb8Image along = before, at_points = before;
  apply_clone_stamp_strokes(along, &restore, std::vector{path}, 1);
  apply_clone_stamp_strokes(at_points, &restore, std::vector{dabs}, 1);
  // Row 11 is one pixel below the path. The pixel at x 15 is painted only because the stroke is
  // continued between its points.
  for (uint32_t x : {9u, 10u, 15u, 20u, 21u}) EXPECT_EQ(pixel_of(along, x, 11), pixel_of(restore, x, 11)) << x;
  // Two pixels off the path is already outside a hard brush of radius 2.
  EXPECT_EQ(pixel_of(along, 10, 12), pixel_of(before, 10, 12));
  EXPECT_EQ(pixel_of(at_points, 10, 10), pixel_of(restore, 10, 10));
  EXPECT_EQ(pixel_of(at_points, 20, 11), pixel_of(restore, 20, 11));
  // Five pixels from either point, so the dabs leave it alone.
  EXPECT_EQ(pixel_of(at_points, 15, 10), pixel_of(before, 15, 10));
}

TEST(GaussianBlurRgb8Truncating, NormalisedWeightsEdgesRepeatedAndEachPassTruncated) {
  // One white pixel in a single row: the vertical pass reads the same row for each tap, so the
  // result shows the horizontal weights alone.
  Rgb8Image line{9, 1, std::vector<uint8_t>(27, 0)};
  for (int c = 0; c < 3; ++c) line.pixels[4 * 3 + c] = 255;
  gaussian_blur_rgb8_truncating(line, 1);
  // Weights 0.4026, 0.2442, 0.0545 over offsets 0, ±1, ±2: 102.67, 62.27, 13.89 truncated.
  std::vector<uint8_t> reds;
  for (uint32_t x = 0; x < 9; ++x) reds.push_back(line.pixels[x * 3]);
  // Rounding would give 14 and 103 where truncation gives 13 and 102.
  EXPECT_EQ(reds, (std::vector<uint8_t>{0, 0, 13, 62, 102, 62, 13, 0, 0}));
  Rgb8Image edge{3, 1, {200, 200, 200, 0, 0, 0, 0, 0, 0}};
  gaussian_blur_rgb8_truncating(edge, 1);
  // Left of the first pixel the taps read it again: 200 × (0.4026 + 0.2442 + 0.0545) = 140.3.
  EXPECT_EQ(edge.pixels[0], 140);
}

// The expected values lie on (0.65 + 1.1 × opacity) × scale: at opacity 0.5 and scale 4 that is
// 1.2 × 4 = 4.8. A negative or NaN scale gives 0, hence no blur, instead of passing on an unusable
// sigma.
TEST(BlurStrokeSigma, FollowsTheMeanOpacityTimesTheScale) {
  EXPECT_FLOAT_EQ(blur_stroke_sigma(0.5f, 1), 1.2f);
  EXPECT_FLOAT_EQ(blur_stroke_sigma(0.5f, 4), 4.8f);
  EXPECT_FLOAT_EQ(blur_stroke_sigma(1, 1), 1.75f);
  EXPECT_FLOAT_EQ(blur_stroke_sigma(0, 1), 0.65f);
  EXPECT_FLOAT_EQ(blur_stroke_sigma(1, -2), 0);
  EXPECT_FLOAT_EQ(blur_stroke_sigma(1, NAN), 0);
}

TEST(ApplyCloneStampStrokes, BlurStrokesAtFullOpacityTakeTheBlurredPixels) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image canvas = before;
  apply_clone_stamp_strokes(canvas, nullptr, std::vector{dab(2, 20, 15)}, 1);
  Rgb8Image blurred = before;
  gaussian_blur_rgb8_truncating(blurred, 1.75f);  // the region reaches 6 pixels past the disc
  // The window extends two pixels past the block on each side, so blur leaking out of the disc
  // would be noticed.
  for (uint32_t y = 12; y <= 18; ++y) {
    for (uint32_t x = 17; x <= 23; ++x) {
      const RetouchPixel expected = in_block(x, y, 20, 15) ? pixel_of(blurred, x, y) : pixel_of(before, x, y);
      EXPECT_EQ(pixel_of(canvas, x, y), expected) << x << "," << y;
    }
  }
}

TEST(ApplyCloneStampStrokes, BlurAtHalfOpacityMixesHalfBeforeTheCoverageBlend) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image canvas = before;
  apply_clone_stamp_strokes(canvas, nullptr, std::vector{dab(2, 20, 15, 0, 0, 0.5f)}, 2);
  Rgb8Image blurred = before;
  // Sigma is 1.2 for opacity 0.5, times the scale of 2.
  gaussian_blur_rgb8_truncating(blurred, 2.4f);
  const RetouchPixel b = pixel_of(blurred, 20, 15), u = pixel_of(before, 20, 15);
  RetouchPixel expected{};
  for (int c = 0; c < 3; ++c) {
    const float mixed = std::round(0.5f * b[c] + 0.5f * u[c]);
    // Opacity counts twice, once as strength and once in the coverage, so about a quarter of the
    // blur remains: blurred 80 over 40 mixes to 60 and ends at 50.
    expected[c] = static_cast<uint8_t>(std::round(0.5f * mixed + 0.5f * u[c]));
  }
  // If the blur had not changed this pixel, the blend would prove nothing.
  EXPECT_NE(b, u);
  EXPECT_EQ(pixel_of(canvas, 20, 15), expected);
}

TEST(ApplyCloneStampStrokes, BlurListedFirstIsAppliedAfterTheOtherStrokes) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  const auto blur = dab(2, 20, 15);
  // Its block covers columns 20 to 22 and the blur's 19 to 21, so they overlap and the order of
  // work matters to the pixels.
  const auto clone = dab(0, 21, 15, 5, 5);
  Rgb8Image blur_first = before, blur_last = before, clone_only = before;
  apply_clone_stamp_strokes(blur_first, nullptr, std::vector{blur, clone}, 1);
  apply_clone_stamp_strokes(blur_last, nullptr, std::vector{clone, blur}, 1);
  apply_clone_stamp_strokes(clone_only, nullptr, std::vector{clone}, 1);
  EXPECT_EQ(blur_first.pixels, blur_last.pixels);
  // Shows that the blur did act, so the equality above is not that of two calls that ignored it.
  EXPECT_NE(blur_first.pixels, clone_only.pixels);
}

TEST(ApplyCloneStampStrokes, SeveralBlurStrokesShareOneSigmaFromTheirMeanOpacity) {
  const Rgb8Image before = engine::testing::retouch_ramp();
  Rgb8Image canvas = before;
  // The second dab has opacity 0: it paints nothing itself but still halves the mean, which
  // weakens the first.
  apply_clone_stamp_strokes(canvas, nullptr, std::vector{dab(2, 10, 10, 0, 0, 1), dab(2, 30, 20, 0, 0, 0)}, 1);
  // Mean opacity 0.5: sigma 1.2, and the first stroke's coverage 1 mixes half blurred, half not.
  Rgb8Image blurred = before;
  gaussian_blur_rgb8_truncating(blurred, 1.2f);
  const RetouchPixel b = pixel_of(blurred, 10, 10), u = pixel_of(before, 10, 10);
  RetouchPixel expected{};
  // Only one halving here, unlike a single dab at half opacity, because this stroke's own coverage
  // is 1.
  for (int c = 0; c < 3; ++c) expected[c] = static_cast<uint8_t>(std::round(0.5f * b[c] + 0.5f * u[c]));
  EXPECT_EQ(pixel_of(canvas, 10, 10), expected);
  EXPECT_EQ(pixel_of(canvas, 30, 20), pixel_of(before, 30, 20));
}

}  // namespace
}  // namespace engine
