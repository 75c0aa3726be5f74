// The export's resident chain: skin colour, teeth and grading on the GPU in one run, against the same
// operations run one after the other with read-backs between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/gpu/gpu_value_difference.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using GpuResidentExportChain = GpuPoolTest;

// A skin mask over the left half, fading across the middle columns.
FloatGrid left_half_mask(uint32_t w, uint32_t h) {
  // The grid takes its height first, unlike this function's parameters. The ramp falls from 1 at
  // column 0 to 0 at column w / 2 and stays there: for w = 64, column 16 holds 0.5. The integer
  // division needs w to be at least 2.
  FloatGrid mask(h, w);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      mask.values[std::size_t{y} * w + x] = std::clamp(1.0f - static_cast<float>(x) / static_cast<float>(w / 2), 0.0f, 1.0f);
  return mask;
}

// Teeth whitening is set in every run, yet the teeth pass runs only when the input also carries a
// teeth mask and box. Clarity is included because it reaches across neighbouring pixels, which a
// plain per-pixel look would not test.
RetouchParams export_look() {
  RetouchParams p;
  p.skin_brightness_degree = 0.6f;
  p.skin_whitening_degree = 0.3f;
  p.exposure = 0.3f;
  p.contrast = 0.4f;
  p.hsl_orange_sat = -0.2f;
  p.clarity = 0.3f;
  p.teeth_whitening_degree = 0.7f;
  return p;
}

// The skin colour pass read back, then the grading chain on the result.
WorkingRgb step_by_step(const WorkingRgb& image, const FloatGrid& skin, const RetouchParams& p) {
  const StageBValues values{p.skin_brightness_degree, p.skin_whitening_degree, p.skin_temperature, p.skin_tint};
  auto skinned = gpu_stage_b_read_back(image, skin, skin, values, std::nullopt);
  EXPECT_TRUE(skinned);
  // The function returns a value, so it cannot use ASSERT; it records the failure and returns an
  // empty image rather than dereferencing a missing result.
  if (!skinned) return {};
  auto graded = gpu_grade_chain(*skinned, p);
  EXPECT_TRUE(graded);
  return graded ? std::move(*graded) : WorkingRgb{};
}

TEST_F(GpuResidentExportChain, WithoutTeethOrEyesItGoesStraightToGradingAndMatchesTheStepByStepRoad) {
  const WorkingRgb image = textured_image(64, 48);
  const FloatGrid skin = left_half_mask(64, 48);
  const RetouchParams p = export_look();
  // The input holds addresses of these locals, so they must outlive the call. The same skin grid
  // fills both mask fields, just as step_by_step passes it twice.
  const ResidentChainInput input{&image, &skin, &skin, std::nullopt, std::nullopt, {}, &p};
  LogCapture log;
  auto chained = gpu_resident_export_chain(input);
  ASSERT_TRUE(chained) << chained.error();
  EXPECT_LE(largest_difference(*chained, step_by_step(image, skin, p)), 1e-5f);
  // Shows that the look really alters the image, so the close match above is not two untouched
  // copies agreeing.
  EXPECT_GT(largest_difference(*chained, image), 1e-2f);
  EXPECT_EQ(log.lines_containing("[export] stage_b+srgb01→pp GPU: ").size(), 1u);
  EXPECT_TRUE(log.lines_containing("[export] teeth/eyes GPU").empty());
  EXPECT_EQ(log.lines_containing("驻留链总计").size(), 1u);
  // Nor does it need the teeth and eye pipelines.
  const SwappedGpuContext lacking(context_lacking(context(), "eye_iris_pp"));
  EXPECT_TRUE(gpu_resident_export_chain(input));
}

TEST_F(GpuResidentExportChain, TheTeethPassChangesOnlyItsBox) {
  const WorkingRgb image = textured_image(64, 48);
  const FloatGrid skin = left_half_mask(64, 48);
  const RetouchParams p = export_look();
  // The mask is 1 over the whole image, so only the box can confine the whitening.
  FloatGrid teeth_mask(48, 64, 1.0f);
  const ResidentTeeth teeth{&teeth_mask, ResidentBox{40, 10, 50, 20}};
  const ResidentChainInput without{&image, &skin, &skin, std::nullopt, std::nullopt, {}, &p};
  const ResidentChainInput with{&image, &skin, &skin, std::nullopt, teeth, {}, &p};
  auto plain = gpu_resident_export_chain(without);
  // Capture starts after the plain run, so the single teeth line counted below belongs to the run
  // with teeth.
  LogCapture log;
  auto whitened = gpu_resident_export_chain(with);
  ASSERT_TRUE(plain && whitened);
  EXPECT_EQ(log.lines_containing("[export] teeth/eyes GPU: ").size(), 1u);
  // Clarity spreads a change over its 12-pixel radius; farther from the box nothing moves.
  const auto near_box = [](uint32_t x, uint32_t y) { return x + 14 >= 40 && x <= 64 && y + 14 >= 10 && y <= 34; };
  // The margin of 14 is added to the coordinates because subtracting it from the box's top, 10 -
  // 14, would wrap in unsigned arithmetic. Columns 26 to 63 of rows 0 to 34 count as near; the
  // rest must not move.
  float inside = 0.0f;
  float outside = 0.0f;
  for (uint32_t y = 0; y < 48; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) {
        // The reference picks which of the two maxima this pixel updates.
        float& worst = near_box(x, y) ? inside : outside;
        worst = std::max(worst, std::abs(pixel_at(*whitened, x, y)[c] - pixel_at(*plain, x, y)[c]));
      }
  EXPECT_GT(inside, 1e-3f);
  // Exactly zero, which also requires two runs on the same input to give identical values away
  // from the box.
  EXPECT_EQ(outside, 0.0f);
}

TEST_F(GpuResidentExportChain, WithoutTheGradingGroupItFailsBeforeAnyUpload) {
  const WorkingRgb image = textured_image(16, 12);
  const FloatGrid skin = left_half_mask(16, 12);
  const RetouchParams p = export_look();
  const ResidentChainInput input{&image, &skin, &skin, std::nullopt, std::nullopt, {}, &p};
  // A single missing grading pipeline must refuse the whole chain up front, before the skin pass,
  // which does not itself do the grading, has run.
  const SwappedGpuContext lacking(context_lacking(context(), "color_grade_part2b"));
  LogCapture log;
  auto chained = gpu_resident_export_chain(input);
  ASSERT_FALSE(chained);
  EXPECT_EQ(chained.error(), "GPU 驻留链不可用");
  // The skin pass logs under this tag when it runs, so no such line means the chain stopped before
  // it.
  EXPECT_TRUE(log.lines_containing("[export]").empty());
}

}  // namespace
}  // namespace engine::testing
