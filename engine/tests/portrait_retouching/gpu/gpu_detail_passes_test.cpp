// The grading chain's detail passes on the GPU against the CPU's clarity, noise reductions and
// sharpening, the values derived for them, and the box blur's windows.
#include "portrait_retouching/gpu/gpu_detail_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/color_grading/clarity.h"
#include "portrait_retouching/color_grading/detail.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/gpu_value_difference.h"

namespace engine::testing {
namespace {

using GpuDetailPasses = GpuTest;

TEST(GpuDetailValues, RadiiAmountsAndPasses) {
  // The two small sizes share radius 12 and doubling 2000x1500 to 4000x3000 doubles 60 to 120, so
  // the radius scales with the image but has a floor.
  EXPECT_EQ(gpu_clarity_values(100, 80, {}).radius, 12u);
  EXPECT_EQ(gpu_clarity_values(300, 200, {}).radius, 12u);
  EXPECT_EQ(gpu_clarity_values(2000, 1500, {}).radius, 60u);
  EXPECT_EQ(gpu_clarity_values(4000, 3000, {}).radius, 120u);
  RetouchParams p;
  p.clarity = -0.4f;
  // The amount keeps its sign and is scaled by 0.8: -0.4 becomes -0.32.
  EXPECT_FLOAT_EQ(gpu_clarity_values(64, 64, p).amount, -0.32f);
  EXPECT_EQ(gpu_clarity_values(64, 64, p).midtone_k, 0.35f);

  // One row holds the input value and the derived results expected for it. The rows for 1.0 and
  // 3.0 agree in everything but the sharpening radius, so the noise radii and the pass count stop
  // growing while sharpening goes on from 2 to 6.
  struct Case {
    float value;
    uint32_t noise_radius, colour_radius, passes_at_smoothness, sharpen_radius;
  };
  // The value drives noise reduction, colour noise reduction, smoothness and sharpening radius at once.
  const Case cases[] = {{0.05f, 2, 3, 1, 1}, {0.1f, 3, 3, 1, 1},   {0.25f, 4, 5, 2, 1},
                        {0.5f, 5, 7, 2, 1},  {1.0f, 8, 12, 3, 2},  {3.0f, 8, 12, 3, 6}};
  for (const Case& c : cases) {
    RetouchParams q;
    q.noise_reduction = c.value;
    q.color_noise_reduction = c.value;
    q.cnr_smoothness = c.value;
    q.sharpen_radius = c.value;
    EXPECT_EQ(gpu_noise_reduction_values(q).radius, c.noise_radius) << c.value;
    EXPECT_EQ(gpu_colour_noise_values(q).radius, c.colour_radius) << c.value;
    EXPECT_EQ(gpu_colour_noise_values(q).passes, c.passes_at_smoothness) << c.value;
    EXPECT_EQ(gpu_sharpen_values(q).radius, c.sharpen_radius) << c.value;
  }
  // Smoothness 0 still needs one pass; a count of 0 would leave the colour noise reduction without
  // a blur result.
  RetouchParams zero_smooth;
  zero_smooth.cnr_smoothness = 0.0f;
  EXPECT_EQ(gpu_colour_noise_values(zero_smooth).passes, 1u);

  RetouchParams d;
  d.nr_detail = 0.25f;
  d.nr_contrast = 0.000009f;
  d.sharpen_detail = 1.0f;
  d.sharpen_amount = 0.6f;
  d.cnr_detail = 1.0f;
  // The eps falls as detail rises: detail 0.25 gives 0.75 * 1800 + 200 = 1550.
  EXPECT_FLOAT_EQ(gpu_noise_reduction_values(d).eps, 0.75f * 1800.0f + 200.0f);
  // A contrast this close to zero counts as off and gives a mix of exactly 0. The next value
  // tried, 0.00002, lies past the cut and lands near 0.5, so the mix jumps there instead of
  // growing from 0.
  EXPECT_EQ(gpu_noise_reduction_values(d).contrast_mix, 0.0f);
  d.nr_contrast = 0.00002f;
  EXPECT_NEAR(gpu_noise_reduction_values(d).contrast_mix, 0.5f, 1e-4f);
  // Full detail switches the sharpening mask off, which sharpen_port below relies on to skip its
  // division by the threshold.
  EXPECT_EQ(gpu_sharpen_values(d).threshold, 0.0f);
  // The strength is 1.5 times the amount: 0.6 gives 0.9.
  EXPECT_FLOAT_EQ(gpu_sharpen_values(d).strength, 0.9f);
  EXPECT_EQ(gpu_colour_noise_values(d).blend, 0.0f);
}

// The box blur of a one-row plane into a plane read back.
std::vector<float> blur_row_on_gpu(const std::vector<float>& values, uint32_t width, uint32_t height,
                                   uint32_t radius) {
  // The plane rides in the red channel of an image; extract_lum is not involved, so the blur reads the
  // uploaded plane directly through a staging copy.
  auto guard = lock_gpu_context("clarity");
  // The function returns a value, so a fatal ASSERT cannot be used here. The failure is recorded
  // and an empty result returned, which the size checks in the test then catch.
  EXPECT_TRUE(guard);
  if (!guard) return {};
  const GpuComputeContext& gpu = ***guard;
  const uint64_t bytes = values.size() * 4;
  auto source = GpuBuffer::create(*gpu.device, bytes, GpuBufferKind::input_storage, "src");
  auto target = GpuBuffer::create(*gpu.device, bytes, GpuBufferKind::output_storage, "dst");
  auto scratch = GpuBuffer::create(*gpu.device, bytes, GpuBufferKind::output_storage, "tmp");
  // The recorder is built around a pair of images, three floats a pixel. The blur gets its planes
  // as explicit arguments, so one buffer with no upload stands for both.
  auto image = GpuBuffer::create(*gpu.device, bytes * 3, GpuBufferKind::resident_pixels, "img");
  GradeRecorder recorder(*gpu.device, *gpu.pipelines, width, height, image, image);
  recorder.recording().upload(source, std::as_bytes(std::span(values)));
  const auto words = grade_uniform_words(width, height, radius, 0);
  record_box_blur_hv(recorder, source, target, scratch, recorder.uniform(words, "bu"));
  // The copy to the staging buffer has to be recorded after the blur and before the submit, since
  // submit_and_read returns what that copy holds.
  const SharedGpuBuffer staging = recorder.recording().stage_for_reading(target, bytes, "read");
  auto out = recorder.recording().submit_and_read(staging);
  EXPECT_TRUE(out);
  return out ? *out : std::vector<float>{};
}

TEST_F(GpuDetailPasses, BoxBlurWindowsShrinkAtTheBorders) {
  const std::vector<float> row = noise_plane(40, 3, 0.0f, 10.0f);
  const auto blurred = blur_row_on_gpu(row, 40, 1, 12);
  ASSERT_EQ(blurred.size(), 40u);
  // With radius 12 the windows at x = 0, 5, 20 and 39 cover 13, 18, 25 and 13 pixels. Border and
  // interior positions are both needed, because the mean divides by the pixels inside the row and
  // not by a fixed 25.
  for (int x : {0, 5, 20, 39}) EXPECT_NEAR(blurred[x], direct_window_mean(row, 40, 1, x, 0, 12), 1e-5f) << x;
  // The first window is also summed by hand, so the border rule does not rest on
  // direct_window_mean alone.
  float first13 = 0.0f;
  for (int i = 0; i <= 12; ++i) first13 += row[i];
  EXPECT_NEAR(blurred[0], first13 / 13.0f, 1e-5f);
  // Radius 0 leaves one pixel in the window, so the values must come back exactly, with no
  // tolerance.
  EXPECT_EQ(blur_row_on_gpu(row, 40, 1, 0), row);
  // A one-pixel-wide image: the horizontal blur returns its input, the vertical one averages the column.
  const auto column = blur_row_on_gpu(row, 1, 40, 3);
  ASSERT_EQ(column.size(), 40u);
  // Row 20 with radius 3 averages rows 17 to 23, seven values.
  EXPECT_NEAR(column[20], direct_window_mean(row, 1, 40, 0, 20, 3), 1e-5f);
  const std::vector<float> square = noise_plane(9 * 7, 4);
  const auto box = blur_row_on_gpu(square, 9, 7, 2);
  // A window clipped at the borders is still a rectangle, so a row mean followed by a column mean
  // equals the mean over the whole window: 9 pixels in a corner, 25 in the interior.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_NEAR(box[y * 9 + x], direct_window_mean(square, 9, 7, x, y, 2), 1e-5f);
}

TEST_F(GpuDetailPasses, ClarityMatchesTheCpu) {
  const WorkingRgb image = textured_image(96, 72);
  for (float clarity : {0.7f, -0.4f, 1.0f}) {
    RetouchParams p;
    p.clarity = clarity;
    const WorkingRgb gpu = run_grade_passes(
        image, [&](GradeRecorder& r) { record_clarity(r, gpu_clarity_values(image.width, image.height, p)); });
    // The two checks belong together: the result must agree with the CPU, and it must also differ
    // from the input by more than that tolerance, so a pass that merely copied the image would
    // fail.
    EXPECT_LE(largest_difference(gpu, apply_clarity(image, clarity)), 1e-3f) << clarity;
    EXPECT_GT(largest_difference(gpu, image), 1e-3f) << clarity;
  }
}

TEST_F(GpuDetailPasses, NoiseReductionMatchesTheCpuAndClampsAtOne) {
  const WorkingRgb image = textured_image(64, 48);
  struct Case {
    float amount, detail, contrast;
  };
  for (const Case& c : {Case{0.05f, 0.5f, 0.0f}, Case{0.8f, 0.2f, 0.4f}, Case{1.0f, 0.9f, -0.6f}}) {
    RetouchParams p;
    p.noise_reduction = c.amount;
    p.nr_detail = c.detail;
    p.nr_contrast = c.contrast;
    const WorkingRgb gpu =
        run_grade_passes(image, [&](GradeRecorder& r) { record_noise_reduction(r, gpu_noise_reduction_values(p)); });
    // The CPU settings are derived from the same parameters by their own function, so this
    // comparison covers the derived values as well as the shader.
    const WorkingRgb cpu = reduce_noise(image, noise_reduction_settings(p));
    EXPECT_LE(largest_difference(gpu, cpu), 1e-3f) << c.amount;
    EXPECT_GT(largest_difference(gpu, image), 1e-3f) << c.amount;
  }
  RetouchParams p;
  p.noise_reduction = 0.5f;
  // On a flat image smoothing has nothing to change, which leaves the clamp as the visible effect:
  // 1.4 and 2.0 come out as 1, and 0.5 stays.
  const WorkingRgb bright = flat_image(16, 12, {1.4f, 0.5f, 2.0f});
  const WorkingRgb out =
      run_grade_passes(bright, [&](GradeRecorder& r) { record_noise_reduction(r, gpu_noise_reduction_values(p)); });
  EXPECT_NEAR(pixel_at(out, 8, 6)[0], 1.0f, 1e-6f);
  EXPECT_NEAR(pixel_at(out, 8, 6)[1], 0.5f, 1e-5f);
  EXPECT_NEAR(pixel_at(out, 8, 6)[2], 1.0f, 1e-6f);
}

TEST_F(GpuDetailPasses, ColourNoiseReductionMatchesTheCpu) {
  const WorkingRgb image = textured_image(64, 48);
  struct Case {
    float amount, detail, smoothness;
  };
  // Smoothness 0, 0.25 and 1 give one, two and three passes, so each pass count in the table above
  // is run.
  for (const Case& c : {Case{0.3f, 0.5f, 0.0f}, Case{1.0f, 0.0f, 0.25f}, Case{0.6f, 0.3f, 1.0f}}) {
    RetouchParams p;
    p.color_noise_reduction = c.amount;
    p.cnr_detail = c.detail;
    p.cnr_smoothness = c.smoothness;
    const WorkingRgb gpu =
        run_grade_passes(image, [&](GradeRecorder& r) { record_colour_noise(r, gpu_colour_noise_values(p)); });
    EXPECT_LE(largest_difference(gpu, reduce_colour_noise(image, colour_noise_settings(p))), 1e-4f) << c.amount;
    EXPECT_GT(largest_difference(gpu, image), 1e-3f) << c.amount;
  }
  // Detail 1 makes the blend 0, so even at full amount the image must come back, up to the
  // rounding of the colour conversion.
  RetouchParams keep;
  keep.color_noise_reduction = 1.0f;
  keep.cnr_detail = 1.0f;
  const WorkingRgb kept =
      run_grade_passes(image, [&](GradeRecorder& r) { record_colour_noise(r, gpu_colour_noise_values(keep)); });
  EXPECT_LE(largest_difference(kept, image), 1e-5f) << "detail 1 keeps the input chroma";
}

// The sharpening shader's arithmetic with one box mean of the 0..255 luminance.
WorkingRgb sharpen_port(const WorkingRgb& image, const GpuSharpenValues& v) {
  const int w = static_cast<int>(image.width);
  const int h = static_cast<int>(image.height);
  std::vector<float> lum(std::size_t(w) * h);
  // The weights add up to 1, so a grey pixel keeps its level: 0.5 in each channel gives 127.5.
  for (std::size_t i = 0; i < lum.size(); ++i)
    lum[i] = (0.2880402f * image.data[3 * i] + 0.7118741f * image.data[3 * i + 1] + 0.0000857f * image.data[3 * i + 2]) *
             255.0f;
  WorkingRgb out = image;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      const float diff = lum[i] - direct_window_mean(lum, w, h, x, y, static_cast<int>(v.radius));
      float masked = diff;
      // Small differences are damped as noise. A threshold of 0 skips this branch, and with it the
      // division.
      if (v.threshold > 0.5f) {
        const float u = std::fabs(diff) / v.threshold;
        // The factor rises smoothly from 0 to 1: at half the threshold u is 0.5 and half of the
        // difference remains. At u = 1 it reaches 1, so there is no step where the mask ends.
        if (u < 1.0f) masked = diff * u * u * (3.0f - 2.0f * u);
      }
      // The three channels get the same offset, computed from luminance. The result is held at 0
      // from below but may exceed 1.
      for (int c = 0; c < 3; ++c)
        out.data[3 * i + c] = std::max(image.data[3 * i + c] * 255.0f + masked * v.strength, 0.0f) / 255.0f;
    }
  return out;
}

TEST_F(GpuDetailPasses, SharpeningFollowsItsFormulaWithOneBoxMean) {
  const WorkingRgb image = textured_image(64, 48);
  struct Case {
    float amount, radius, detail, cpu_bound;
  };
  // The CPU sharpening blurs its luminance with two box means, the GPU with one; the CPU bounds are the
  // measured differences on this fixture, rounded up.
  for (const Case& c : {Case{0.5f, 1.0f, 0.25f, 0.06f}, Case{1.0f, 0.5f, 1.0f, 0.12f}, Case{0.8f, 3.0f, 0.0f, 0.13f}}) {
    RetouchParams p;
    p.sharpen_amount = c.amount;
    p.sharpen_radius = c.radius;
    p.sharpen_detail = c.detail;
    const GpuSharpenValues values = gpu_sharpen_values(p);
    const WorkingRgb gpu = run_grade_passes(image, [&](GradeRecorder& r) { record_sharpen(r, values); });
    // The port gets the same derived values as the shader, so this tight bound tests the shader's
    // arithmetic alone, apart from how the values were derived.
    EXPECT_LE(largest_difference(gpu, sharpen_port(image, values)), 1e-4f) << c.amount << " " << c.radius;
    EXPECT_GT(largest_difference(gpu, image), 1e-3f) << c.amount;
    EXPECT_LE(largest_difference(gpu, sharpen(image, sharpen_settings(p))), c.cpu_bound) << c.amount;
  }
}

}  // namespace
}  // namespace engine::testing
