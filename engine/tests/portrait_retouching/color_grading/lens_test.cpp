/*
 * Checks the three lens corrections, each on an image made to isolate it: distortion on a varied
 * image, vignetting on flat grey, defringing on one purple edge. The same entry point runs them
 * all, so a test switches on just the controls it needs. Pixels a correction must not reach are
 * compared exactly, changed ones by value or direction.
 */
#include "portrait_retouching/color_grading/lens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/color_pass_test_images.h"

namespace engine {
namespace {

using testing::pass_pixel_at;
using testing::uniform_working;

TEST(LensZoom, ConstrainedCropFindsTheFittingZoom) {
  const float k = lens_distortion_k(-1.0f);
  EXPECT_FLOAT_EQ(k, 0.5f);
  const float z = lens_zoom(k, true);
  EXPECT_NEAR(z, 0.77092f, 1e-5f);
  // The zoom solves z * (1 + k * z²) = 1, so a point at radius 1 samples exactly at radius 1:
  // 0.77092 * (1 + 0.5 * 0.5943) is 1. For the negative k below the expected zoom is 1, as it is
  // without the crop constraint.
  EXPECT_NEAR(z * (1.0f + k * z * z), 1.0f, 1e-5f);
  EXPECT_EQ(lens_zoom(k, false), 1.0f);
  EXPECT_FLOAT_EQ(lens_distortion_k(1.0f), -0.15f);
  EXPECT_EQ(lens_zoom(lens_distortion_k(1.0f), true), 1.0f);
}

TEST(LensDistortion, CentreSamplesItselfAndLastColumnBeyondGoesBlack) {
  const WorkingRgb image = testing::varied_working(20, 16);
  RetouchParams p;
  p.lens_distortion = -0.001f;
  // With the constraint off the zoom stays 1, so samples pushed outwards are not pulled back in.
  // Column 19 then samples just past the image and turns black, while column 18 still lands
  // inside.
  p.lens_constrain_crop = false;
  const WorkingRgb out = apply_lens_corrections(image, p);
  EXPECT_EQ(pass_pixel_at(out, 10, 8), pass_pixel_at(image, 10, 8));
  for (uint32_t y = 0; y < 16; ++y) EXPECT_EQ(pass_pixel_at(out, 19, y), (Rgb3f{0.0f, 0.0f, 0.0f})) << y;
  EXPECT_NE(pass_pixel_at(out, 18, 8), (Rgb3f{0.0f, 0.0f, 0.0f}));
}

TEST(LensVignette, CentreUntouchedCornersScaled) {
  const struct {
    const char* name;
    float amount;
    float corner_factor;
  } cases[] = {{"darkened by 2^-2.5", -1.0f, 0.17677669f}, {"brightened by 1.55", 1.0f, 1.55f}};
  const WorkingRgb image = uniform_working(200, 100, {0.5f, 0.5f, 0.5f});
  for (const auto& c : cases) {
    RetouchParams p;
    p.lens_vignette = c.amount;
    const WorkingRgb out = apply_lens_corrections(image, p);
    EXPECT_NEAR(pass_pixel_at(out, 0, 0)[0], 0.5f * c.corner_factor, 1e-5f) << c.name;
    EXPECT_EQ(pass_pixel_at(out, 130, 75)[0], 0.5f) << c.name;  // distance sqrt(0.3² + 0.5²) ≈ 0.583
    EXPECT_EQ(pass_pixel_at(out, 100, 50)[0], 0.5f) << c.name;
    // Offsets are fractions of the half size: (175, 90) is (0.75, 0.8) from the centre, a distance
    // of about 1.097. The untouched zone must therefore end between 0.583 and 1.097.
    EXPECT_NE(pass_pixel_at(out, 175, 90)[0], 0.5f) << c.name;
  }
}

// A grey image with a purple block on its right half: its left edge is the only strong edge.
WorkingRgb purple_edge_image() {
  WorkingRgb image = uniform_working(12, 8, {0.2f, 0.2f, 0.2f});
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 6; x < 12; ++x) {
      float* px = image.data.data() + (size_t{y} * 12 + x) * 3;
      px[0] = 0.6f;
      px[1] = 0.1f;
      px[2] = 0.7f;
    }
  }
  return image;
}

TEST(LensDefringe, DesaturatesStrongEdgesOnly) {
  const WorkingRgb image = purple_edge_image();
  RetouchParams p;
  p.lens_defringe_purple = 1.0f;
  const WorkingRgb out = apply_lens_corrections(image, p);
  // Column 6 is the first purple one, so its left neighbour is grey. Column 9, checked below, has
  // purple on both sides.
  const Rgb3f at_edge = pass_pixel_at(out, 6, 4);
  const Rgb3f before = pass_pixel_at(image, 6, 4);
  EXPECT_LT(rgb_to_hsl(at_edge[0], at_edge[1], at_edge[2]).s, rgb_to_hsl(before[0], before[1], before[2]).s);
  // Away from the edge there is no gradient; the one-pixel border is never touched.
  EXPECT_EQ(pass_pixel_at(out, 9, 4), pass_pixel_at(image, 9, 4));
  for (uint32_t y = 0; y < 8; ++y) {
    EXPECT_EQ(pass_pixel_at(out, 11, y), pass_pixel_at(image, 11, y));
    EXPECT_EQ(pass_pixel_at(out, 0, y), pass_pixel_at(image, 0, y));
  }
  for (uint32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(pass_pixel_at(out, x, 0), pass_pixel_at(image, x, 0));
    EXPECT_EQ(pass_pixel_at(out, x, 7), pass_pixel_at(image, x, 7));
  }
}

TEST(LensDefringe, WeakEdgesAndTinyImagesStay) {
  WorkingRgb image = purple_edge_image();
  // A faint purple step (under 5 % of the strong edge) on the grey side.
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 2; x < 4; ++x) {
      // A step of 0.0005, against 0.4 in red and 0.5 in blue at the block's edge. Just columns 0
      // to 3 are compared, as those beside the strong edge may change.
      image.data[(size_t{y} * 12 + x) * 3] += 0.0005f;
      image.data[(size_t{y} * 12 + x) * 3 + 2] += 0.0005f;
    }
  }
  RetouchParams p;
  p.lens_defringe_purple = 1.0f;
  p.lens_defringe_green = 1.0f;
  const WorkingRgb out = apply_lens_corrections(image, p);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pass_pixel_at(out, x, y), pass_pixel_at(image, x, y)) << x << "," << y;
  }
  // With a one-pixel border left out, an image two pixels wide or high has no inner pixel to
  // correct.
  const WorkingRgb narrow = testing::varied_working(2, 9);
  EXPECT_EQ(apply_lens_corrections(narrow, p).data, narrow.data);
  const WorkingRgb flat = testing::varied_working(9, 2);
  EXPECT_EQ(apply_lens_corrections(flat, p).data, flat.data);
}

TEST(LensCorrections, NeutralEmptyAndThreads) {
  const WorkingRgb image = testing::varied_working(47, 31);
  EXPECT_FALSE(lens_active(RetouchParams{}));
  EXPECT_EQ(apply_lens_corrections(image, RetouchParams{}).data, image.data);
  // Distortion, vignetting and both defringe colours are on together, so the thread comparison
  // covers the whole chain.
  RetouchParams p;
  p.lens_distortion = -0.6f;
  p.lens_vignette = -0.5f;
  p.lens_defringe_purple = 0.7f;
  p.lens_defringe_green = 0.4f;
  EXPECT_TRUE(lens_active(p));
  testing::expect_empty_and_thread_count_free([&](const WorkingRgb& in) { return apply_lens_corrections(in, p); },
                                              image);
}

}  // namespace
}  // namespace engine
