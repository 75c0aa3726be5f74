// The grading chain's lens passes on the GPU: distortion and defringe against the CPU corrections,
// the vignette against its own formula with the CPU's difference bounded, and the pipeline checks.
#include "portrait_retouching/gpu/gpu_lens_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/lens.h"
#include "portrait_retouching/gpu/gpu_value_difference.h"

namespace engine::testing {
namespace {

using GpuLensPasses = GpuTest;

// Records the lens passes and no other grading step, so a difference from the input comes from
// them alone. The GPU image tests below all render through here.
WorkingRgb lens_on_gpu(const WorkingRgb& image, const RetouchParams& params) {
  return run_grade_passes(image, [&](GradeRecorder& recorder) { record_lens_passes(recorder, params); });
}

// Checks the packed uniform without a device. Positive distortion becomes k by a factor of -0.15,
// negative by -0.5, so 0.5 gives -0.075 but -0.5 gives 0.25. The fill zoom z solves z * (1 + k * z
// * z) = 1: for k = 0.5, 0.77092 + 0.5 * 0.4582 is 1. It stays 1 when k is negative or the crop is
// not constrained.
TEST(GpuLensUniforms, DistortionStrengthAndFillZoom) {
  struct Case {
    float distortion;
    bool constrain;
    float k;
    float zoom;
  };
  const Case cases[] = {
      {1.0f, true, -0.15f, 1.0f},   {0.5f, true, -0.075f, 1.0f}, {-0.5f, false, 0.25f, 1.0f},
      {-0.5f, true, 0.25f, 0.8477f}, {-1.0f, true, 0.5f, 0.77092f},
  };
  for (const Case& c : cases) {
    RetouchParams p;
    p.lens_distortion = c.distortion;
    p.lens_constrain_crop = c.constrain;
    const auto words = distortion_uniform(300, 200, p);
    EXPECT_EQ(words[0], 300u);
    EXPECT_EQ(words[1], 200u);
    // The buffer is an array of 32-bit words. The sizes are stored as integers, but from here on
    // the words hold float bit patterns and must be bit-cast, not converted.
    EXPECT_EQ(std::bit_cast<float>(words[4]), 150.0f);
    EXPECT_EQ(std::bit_cast<float>(words[5]), 100.0f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(words[6]), std::sqrt(150.0f * 150.0f + 100.0f * 100.0f));
    EXPECT_FLOAT_EQ(std::bit_cast<float>(words[7]), c.k) << c.distortion;
    EXPECT_NEAR(std::bit_cast<float>(words[8]), c.zoom, 1e-4f) << c.distortion << " " << c.constrain;
  }
}

// With an empty pipeline set, the answer shows which passes the values ask for and in which order
// they are checked: distortion, vignette, defringe. The third case wants all three and gets only
// the first name. Negative defringe amounts count as off.
TEST(GpuLensUniforms, MissingPipelinesAreNamedOnlyForRequestedPasses) {
  const GpuPipelineSet none;
  struct Case {
    float distortion, vignette, purple, green;
    std::optional<std::string> missing;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f, std::nullopt},
      {0.0f, 0.0f, -1.0f, -1.0f, std::nullopt},
      {-0.3f, 0.5f, 0.5f, 0.0f, "distortion 不可用"},
      {0.0f, -0.5f, 0.5f, 0.0f, "vignette 不可用"},
      {0.0f, 0.0f, 0.0f, 0.2f, "defringe 不可用"},
  };
  for (const Case& c : cases) {
    RetouchParams p;
    p.lens_distortion = c.distortion;
    p.lens_vignette = c.vignette;
    p.lens_defringe_purple = c.purple;
    p.lens_defringe_green = c.green;
    EXPECT_EQ(missing_lens_pipeline(none, p), c.missing);
  }
}

TEST_F(GpuLensPasses, DistortionMatchesTheCpuCorrection) {
  const WorkingRgb image = noise_image(64, 48, 7);
  for (const auto& [distortion, constrain] : {std::pair{0.5f, true}, {-0.5f, true}, {-1.0f, false}, {1.0f, true}}) {
    RetouchParams p;
    p.lens_distortion = distortion;
    p.lens_constrain_crop = constrain;
    const WorkingRgb gpu = lens_on_gpu(image, p);
    EXPECT_LE(largest_difference(gpu, apply_lens_corrections(image, p)), 1e-4f) << distortion;
    // The centre of an even-sized image maps onto itself.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel_at(gpu, 32, 24)[c], pixel_at(image, 32, 24)[c], 1e-5f);
  }
  // With k = 0.5 and no fill zoom, the corner's source lies about 1.5 half diagonals from the
  // centre, outside the image, and such pixels must come out exactly black.
  RetouchParams barrel;
  barrel.lens_distortion = -1.0f;
  barrel.lens_constrain_crop = false;
  EXPECT_EQ(pixel_at(lens_on_gpu(image, barrel), 0, 0), (Rgb3f{0, 0, 0}));
}

// The shader's vignette on one pixel value.
float vignette_port(float c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, float amount, float midpoint) {
  // The centre is w / 2 with no half-pixel shift, so pixel 0 sits at exactly -1 while the last
  // column of 40 sits at 0.95. The top-left corner is therefore the farthest pixel.
  const float cx = static_cast<float>(w) / 2.0f;
  const float cy = static_cast<float>(h) / 2.0f;
  const float dx = (static_cast<float>(x) - cx) / cx;
  const float dy = (static_cast<float>(y) - cy) / cy;
  const float dist = std::sqrt(dx * dx + dy * dy);
  // The ramp ends at 1.414, slightly less than √2, so pixel (0, 0) at 1.41421 lies just past its
  // end.
  const float start = midpoint * 1.414f;
  const float span = 1.414f - start;
  // A midpoint of 1 leaves a span of zero; the ramp then turns into a step at start instead of
  // dividing by zero.
  const float t = span > 0.0f ? std::clamp((dist - start) / span, 0.0f, 1.0f) : (dist > start ? 1.0f : 0.0f);
  // Smootherstep, flat at both ends. In a 40 × 30 image with midpoint 0.5, pixel (0, 15) has dist
  // 1, t about 0.414 and f about 0.343; an amount of -1 then scales it by about 0.55.
  const float f = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
  // Brightening is linear and reaches 1.55 at most for an amount of 1; darkening works in stops,
  // down to 2^-2.5, about 0.177, for -1.
  const float factor = amount > 0.0f ? 1.0f + amount * 0.55f * f : std::exp2(amount * 2.5f * f);
  // Only negative results are clipped, so a brightened value may exceed 1. The trip through 255
  // keeps the same rounding steps as the shader.
  return std::max(c * 255.0f * factor, 0.0f) / 255.0f;
}

TEST_F(GpuLensPasses, VignetteFollowsItsFormulaAndStaysCloseToTheCpu) {
  const WorkingRgb image = noise_image(40, 30, 8);
  struct Case {
    float amount, midpoint, cpu_bound;
  };
  // The CPU clamps the midpoint to 0.01..0.99 and ramps to √2; the bounds are the measured differences,
  // rounded up.
  const Case cases[] = {{-1.0f, 0.5f, 1e-3f}, {1.0f, 0.5f, 1e-3f}, {-0.6f, 0.0f, 1e-2f}, {0.8f, 1.0f, 1e-3f}};
  for (const Case& c : cases) {
    RetouchParams p;
    p.lens_vignette = c.amount;
    p.lens_vignette_midpoint = c.midpoint;
    const WorkingRgb gpu = lens_on_gpu(image, p);
    ASSERT_EQ(gpu.data.size(), image.data.size());
    float worst = 0.0f;
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const float expected =
              vignette_port(pixel_at(image, x, y)[ch], x, y, image.width, image.height, c.amount, c.midpoint);
          worst = std::max(worst, std::fabs(pixel_at(gpu, x, y)[ch] - expected));
        }
    // The tight bound holds the GPU to the ported formula; the looser one on the next line allows
    // for the CPU's different ramp, most of all at midpoint 0, where the clamp moves the ramp's
    // start.
    EXPECT_LE(worst, 1e-5f) << c.amount << " " << c.midpoint;
    EXPECT_LE(largest_difference(gpu, apply_lens_corrections(image, p)), c.cpu_bound) << c.amount << " " << c.midpoint;
  }
}

TEST_F(GpuLensPasses, VignetteCornersAndAZeroWidthRamp) {
  const WorkingRgb grey = flat_image(40, 30, {0.5f, 0.5f, 0.5f});
  RetouchParams dark;
  dark.lens_vignette = -1.0f;
  dark.lens_vignette_midpoint = 0.0f;
  // The corner lies past the ramp's end, so it gets the full darkening: 0.5 * 0.1768 is about
  // 0.088.
  EXPECT_NEAR(pixel_at(lens_on_gpu(grey, dark), 0, 0)[1], 0.5f * std::exp2(-2.5f), 1e-6f);
  RetouchParams bright;
  bright.lens_vignette = 1.0f;
  bright.lens_vignette_midpoint = 1.0f;
  const WorkingRgb out = lens_on_gpu(grey, bright);
  // Only the corner lies past 1.414 of the half sizes; it takes the full 55 %.
  EXPECT_NEAR(pixel_at(out, 0, 0)[0], 0.5f * 1.55f, 1e-6f);
  // One pixel in from the corner, dist is sqrt(0.95² + 1), about 1.379, short of 1.414, so the
  // factor is 1. Exact equality works because 0.5 * 255 is 127.5, which a float holds without
  // rounding.
  EXPECT_EQ(pixel_at(out, 1, 0)[0], 0.5f);
  EXPECT_EQ(pixel_at(out, 20, 15)[0], 0.5f);
}

// Grey blocks with purple and green fringes along their edges, and grey pixels on edges too.
WorkingRgb fringed_image() {
  WorkingRgb image = flat_image(48, 36, {0.1f, 0.1f, 0.1f});
  auto put = [&](uint32_t x, uint32_t y, Rgb3f c) {
    for (int ch = 0; ch < 3; ++ch) image.data[(std::size_t{y} * image.width + x) * 3 + ch] = c[ch];
  };
  // The light half starts at column 24, which puts the contrast edge between the two fringe
  // columns drawn next.
  for (uint32_t y = 0; y < 36; ++y)
    for (uint32_t x = 24; x < 48; ++x) put(x, y, {0.9f, 0.9f, 0.9f});
  for (uint32_t y = 0; y < 36; ++y) {
    put(23, y, y % 2 ? Rgb3f{0.6f, 0.2f, 0.7f} : Rgb3f{0.55f, 0.3f, 0.8f});
    // Every third row of the light side's edge column is neutral grey, giving pixels that sit on a
    // strong edge but have no colour to remove.
    put(24, y, y % 3 ? Rgb3f{0.3f, 0.8f, 0.35f} : Rgb3f{0.5f, 0.5f, 0.5f});
  }
  // Drawn last so that it also covers the fringe columns: the whole top border is saturated
  // purple, which makes any change to a border pixel visible.
  for (uint32_t x = 0; x < 48; ++x) put(x, 0, {0.7f, 0.1f, 0.8f});
  return image;
}

TEST_F(GpuLensPasses, DefringeMatchesTheCpuAndKeepsBordersAndGreys) {
  const WorkingRgb image = fringed_image();
  for (const auto& [purple, green] : {std::pair{1.0f, 0.0f}, {0.0f, 0.8f}, {0.6f, 1.0f}}) {
    RetouchParams p;
    p.lens_defringe_purple = purple;
    p.lens_defringe_green = green;
    const WorkingRgb gpu = lens_on_gpu(image, p);
    const WorkingRgb cpu = apply_lens_corrections(image, p);
    EXPECT_LE(largest_difference(gpu, cpu), 1e-4f) << purple << " " << green;
    // Guards against an empty pass: a GPU and a CPU that both did nothing would also agree.
    EXPECT_GT(largest_difference(gpu, image), 0.05f) << "the fringes lose saturation";
    for (uint32_t x = 0; x < image.width; ++x) EXPECT_EQ(pixel_at(gpu, x, 0), pixel_at(image, x, 0)) << x;
    // Row 3 is divisible by 3, so this pixel is one of the grey ones in the green fringe column.
    EXPECT_EQ(pixel_at(gpu, 24, 3), pixel_at(image, 24, 3)) << "a grey edge pixel";
  }
}

TEST_F(GpuLensPasses, NegativeDefringeAmountsRecordNothing) {
  const WorkingRgb image = fringed_image();
  RetouchParams p;
  p.lens_defringe_purple = -1.0f;
  p.lens_defringe_green = -1.0f;
  // Compared bit for bit, since even a pass with zero effect could leave rounding differences.
  EXPECT_EQ(lens_on_gpu(image, p).data, image.data);
}

}  // namespace
}  // namespace engine::testing
