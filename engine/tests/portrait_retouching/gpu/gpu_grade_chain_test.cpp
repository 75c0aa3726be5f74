// The whole GPU grading: each module against the CPU grading (or its measured difference where the two
// differ by design), the stages that run, the missing-pipeline and size texts, and the buffer pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gpu/buffer_pool.h"
#include "gpu/gpu_test_context.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/color_grading/grading_stage.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/gpu_value_difference.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using GpuGradeChain = GpuPoolTest;

// A failed chain is recorded with its error text but does not stop the test: an empty image comes
// back and the caller's own comparison still runs. Tests that need the error itself call
// gpu_grade_chain directly.
WorkingRgb graded_on_gpu(const WorkingRgb& image, const RetouchParams& params) {
  auto graded = gpu_grade_chain(image, params);
  EXPECT_TRUE(graded) << (graded ? "" : graded.error());
  return graded ? std::move(*graded) : WorkingRgb{};
}

// The GPU's tone-curve pass always runs and its table lookups clamp to 1, so the CPU result is compared
// with its values above 1 brought down to 1.
WorkingRgb clamped_to_one(WorkingRgb image) {
  // Only the upper side is limited; negative values pass through. The image is a by-value copy, so
  // the caller's fixture keeps its values above 1.
  for (float& v : image.data) v = std::min(v, 1.0f);
  return image;
}

// One row of the per-module tables: the controls to set and the largest difference from the CPU
// result that still passes, the bound itself included.
struct ModuleCase {
  const char* name;
  // A plain function pointer, so a setter must be a lambda without captures. It is applied to a
  // default RetouchParams, which leaves every control it does not name at its default.
  void (*set)(RetouchParams&);
  float bound;
};

TEST_F(GpuGradeChain, EachModuleMatchesTheCpuGrading) {
  const WorkingRgb image = textured_image(96, 64);
  // Rows that should agree up to float rounding have 1e-4. The last two, shadows with highlights
  // and noise reduction, are allowed ten times that.
  const ModuleCase cases[] = {
      {"defaults", [](RetouchParams&) {}, 1e-4f},
      {"calibration", [](RetouchParams& p) { p.calib_red_hue = 0.4f, p.calib_green_sat = -0.3f, p.calib_shadow_tint = 0.5f; }, 1e-4f},
      {"exposure", [](RetouchParams& p) { p.exposure = 0.7f; }, 1e-4f},
      {"dehaze", [](RetouchParams& p) { p.dehaze = 0.6f; }, 1e-4f},
      {"haze", [](RetouchParams& p) { p.dehaze = -0.8f; }, 1e-4f},
      {"contrast", [](RetouchParams& p) { p.contrast = 0.6f; }, 1e-4f},
      {"blacks and whites", [](RetouchParams& p) { p.blacks = -0.5f, p.whites = 0.4f; }, 1e-4f},
      {"curves", [](RetouchParams& p) { p.curve_lights = 0.3f, p.curve_red_points = {{0, 0}, {0.4f, 0.5f}, {1, 1}}; }, 1e-4f},
      {"vibrance and saturation", [](RetouchParams& p) { p.vibrance = 0.5f, p.color_saturation = -0.3f; }, 1e-4f},
      {"colour editor", [](RetouchParams& p) { p.ce_hue_center = 30.0f, p.ce_hue_shift = 0.4f, p.ce_sat_shift = 0.3f; }, 1e-4f},
      {"colour noise reduction", [](RetouchParams& p) { p.color_noise_reduction = 0.6f; }, 1e-4f},
      {"grain", [](RetouchParams& p) { p.grain_amount = 0.6f; }, 1e-4f},
      {"distortion", [](RetouchParams& p) { p.lens_distortion = -0.5f; }, 1e-4f},
      {"defringe", [](RetouchParams& p) { p.lens_defringe_purple = 0.8f; }, 1e-4f},
      {"shadows and highlights", [](RetouchParams& p) { p.shadows = 0.5f, p.highlights = -0.4f; }, 1e-3f},
      {"noise reduction", [](RetouchParams& p) { p.noise_reduction = 0.6f; }, 1e-3f},
  };
  for (const ModuleCase& c : cases) {
    // Built anew for each row; a record shared between rows would carry one module's controls into
    // the next.
    RetouchParams p;
    c.set(p);
    // The clamp is applied to the CPU side alone. A CPU value of 1.2 is expected as 1.0, so a GPU
    // result left at 1.2 would show a difference of 0.2 and fail.
    EXPECT_LE(largest_difference(graded_on_gpu(image, p), clamped_to_one(grade_working_rgb(image, p))), c.bound)
        << c.name;
  }
}

TEST_F(GpuGradeChain, ModulesThatDifferByDesignStayWithinTheirMeasuredDifference) {
  const WorkingRgb image = textured_image(96, 64);
  // Bounds: the measured largest differences on this fixture, rounded up. Brightness keeps a* and b*
  // where the CPU keeps the chromaticity, HSL has no map smoothing and a single fade, the wheels use
  // smoothstep, the CPU sharpening blurs twice, the vignette uses 1.414 without a midpoint clamp, the
  // white balance of the GPU starts at 1e-4, and the CPU clarity works inside its tone block.
  const ModuleCase cases[] = {
      {"brightness", [](RetouchParams& p) { p.color_brightness = 0.5f; }, 0.14f},
      {"hsl", [](RetouchParams& p) { p.hsl_red_sat = 0.6f, p.hsl_blue_hue = -0.4f, p.hsl_green_lum = 0.5f; }, 0.045f},
      {"wheels", [](RetouchParams& p) { p.cg_shadow_hue = 200.0f, p.cg_shadow_sat = 0.5f, p.cg_highlight_lum = 0.3f; }, 0.016f},
      {"sharpening", [](RetouchParams& p) { p.sharpen_amount = 0.7f; }, 0.17f},
      {"vignette", [](RetouchParams& p) { p.lens_vignette = -0.7f; }, 2e-4f},
      {"white balance", [](RetouchParams& p) { p.global_temperature = 0.4f, p.global_tint = -0.2f; }, 2e-4f},
      {"clarity", [](RetouchParams& p) { p.clarity = 0.6f; }, 0.11f},
  };
  // Two checks frame each module: close enough to the CPU result, and far enough from the input.
  for (const ModuleCase& c : cases) {
    RetouchParams p;
    c.set(p);
    const WorkingRgb gpu = graded_on_gpu(image, p);
    EXPECT_LE(largest_difference(gpu, clamped_to_one(grade_working_rgb(image, p))), c.bound) << c.name;
    // The distance to the input is needed because the bounds above are wide: with 0.14 for
    // brightness, a result that hardly changed the picture could still lie within it.
    EXPECT_GT(largest_difference(gpu, image), 1e-3f) << c.name;
  }
}

std::vector<std::string> pipe_lines(const LogCapture& log) { return log.lines_containing("[GPU pipe]"); }

// Substring search. An empty list gives false, so an expected absence also holds when nothing was
// logged; the tests therefore pair it with a line that must be present.
bool has_line_with(const std::vector<std::string>& lines, const std::string& text) {
  return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(GpuGradeChain, DefaultsRunOnlyTheThreeGradePassesAndNegativeDetailControlsNothing) {
  const WorkingRgb image = textured_image(40, 30);
  // These four controls are pushed below zero, where the chain has to treat them like their
  // defaults: no stage runs and the picture stays the input clamped to 1.
  RetouchParams negative;
  negative.noise_reduction = -0.5f;
  negative.sharpen_amount = -1.0f;
  negative.grain_amount = -1.0f;
  negative.lens_defringe_purple = -1.0f;
  for (const RetouchParams& p : {RetouchParams{}, negative}) {
    // The capture has to exist before the grading it observes, and a new one per record keeps the
    // first run's lines from satisfying the second run's checks.
    LogCapture log;
    EXPECT_LE(largest_difference(graded_on_gpu(image, p), clamped_to_one(image)), 1e-4f);
    const auto lines = pipe_lines(log);
    // The whole flag list is matched, so a single stage switched on by a negative control fails
    // here.
    EXPECT_TRUE(has_line_with(lines, "(SH=false clarity=false NR=false CNR=false sharp=false grain=false)"));
    EXPECT_FALSE(has_line_with(lines, "SH: part1+lum"));
  }
  // Without the detail and lens pipelines the negative controls still need none of them.
  const SwappedGpuContext lacking(context_lacking(context(), "sharpen_apply"));
  // Compare the sharpening row of EachMissingGroupHasItsText: there an amount of 0.2 with a detail
  // pipeline absent is an error, while here -1.0 must succeed.
  EXPECT_TRUE(gpu_grade_chain(image, negative));
}

TEST_F(GpuGradeChain, HighlightsAloneRunTheReadBackStage) {
  RetouchParams p;
  p.highlights = 0.3f;
  LogCapture log;
  const WorkingRgb image = textured_image(40, 30);
  // Measured against the clamped input, so that the clamp to 1 by itself does not count as the
  // effect of the highlights control.
  EXPECT_GT(largest_difference(graded_on_gpu(image, p), clamped_to_one(image)), 1e-3f);
  // The searched text ends at the equals sign, which leaves the value logged after it open.
  EXPECT_TRUE(has_line_with(pipe_lines(log), "SH: part1+lum GPU回读="));
  EXPECT_TRUE(has_line_with(pipe_lines(log), "(SH=true clarity=false"));
}

TEST_F(GpuGradeChain, EachMissingGroupHasItsText) {
  const WorkingRgb image = textured_image(16, 12);
  struct Case {
    // The name of one pipeline to leave out, not of its group: leaving out sh_apply is reported as
    // color_grade, and defringe_edges as defringe.
    const char* missing;
    void (*set)(RetouchParams&);
    const char* text;
  };
  // The first row sets nothing, since the color_grade group is needed even for default parameters.
  // The other rows set a small positive value, 0.2, on a control that needs the group.
  const Case cases[] = {
      {"sh_apply", [](RetouchParams&) {}, "color_grade 不可用"},
      {"extract_lum", [](RetouchParams& p) { p.clarity = 0.2f; }, "clarity 不可用"},
      {"nr_blend", [](RetouchParams& p) { p.sharpen_amount = 0.2f; }, "detail 不可用"},
      {"distortion", [](RetouchParams& p) { p.lens_distortion = 0.2f; }, "distortion 不可用"},
      {"vignette", [](RetouchParams& p) { p.lens_vignette = 0.2f; }, "vignette 不可用"},
      {"defringe_edges", [](RetouchParams& p) { p.lens_defringe_green = 0.2f; }, "defringe 不可用"},
  };
  for (const Case& c : cases) {
    RetouchParams p;
    c.set(p);
    const SwappedGpuContext lacking(context_lacking(context(), c.missing));
    const auto graded = gpu_grade_chain(image, p);
    // Success has to be ruled out before error() is read. The assertion ends the whole test, so
    // rows after a wrongly successful one are not tried.
    ASSERT_FALSE(graded) << c.missing;
    EXPECT_EQ(graded.error(), c.text);
  }
  // A failing member leaves the rest of its group unbuilt; a failing distortion costs only itself.
  const GpuComputeContext without_sh = context_lacking(context(), "sh_apply");
  EXPECT_FALSE(without_sh.has_slot("color_grade"));
  // Only sh_apply was left out, yet sh_tone_delta cannot be found either: the group is built whole
  // or not at all.
  EXPECT_EQ(without_sh.pipelines->find("sh_tone_delta"), nullptr);
  const GpuComputeContext without_distortion = context_lacking(context(), "distortion");
  EXPECT_TRUE(without_distortion.has_slot("vignette"));
  EXPECT_TRUE(without_distortion.has_slot("defringe"));
}

TEST_F(GpuGradeChain, AnImagePastTheStorageLimitIsRefusedBeforeAnyUpload) {
  const WorkingRgb image = textured_image(16, 12);
  // The image needs 16 * 12 pixels at 12 bytes each (three floats), 2304 bytes. The limit is set
  // to 2303, so the refusal is tested at one byte too many.
  lower_storage_limit(16 * 12 * 12 - 1);
  const auto graded = gpu_grade_chain(image, RetouchParams{});
  // Cleared before the first ASSERT, which may leave the test early and would otherwise skip this
  // reset.
  set_gpu_test_seams({});
  ASSERT_FALSE(graded);
  EXPECT_EQ(graded.error(), "像素缓冲超过 GPU 存储限制");
  // No pixel buffers are pooled for this size, so the refused call left none behind.
  EXPECT_TRUE(buffer_pool_take(16 * 12).buffers.empty());

  const WorkingRgb large{std::vector<float>(std::size_t{3000} * 4000 * 3, 0.5f), 3000, 4000};
  // Checks the premise of the second half: 12 million pixels take 144,000,000 bytes. On a device
  // that allows this much, the test stops here instead of grading the large image.
  ASSERT_GT(uint64_t{3000} * 4000 * 12, context().storage_limit()) << "the software device's limit";
  const auto refused = gpu_grade_chain(large, RetouchParams{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "像素缓冲超过 GPU 存储限制");
}

TEST_F(GpuGradeChain, SuccessiveCallsOfOneSizeReuseThePooledBuffers) {
  const WorkingRgb image = textured_image(24, 16);
  ASSERT_TRUE(gpu_grade_chain(image, RetouchParams{}));
  // Taking removes the buffers from the pool, so they have to be put back below before the next
  // grading can find them.
  PooledBuffers first = buffer_pool_take(24 * 16);
  ASSERT_EQ(first.buffers.size(), 2u);
  ASSERT_TRUE(first.staging);
  // Bare addresses serve as identities and are compared, not dereferenced. The shared pointers
  // themselves are moved back into the pool on the next line.
  const std::vector<const GpuBuffer*> kept{first.buffers[0].get(), first.buffers[1].get(), first.staging.get()};
  buffer_pool_return(24 * 16, std::move(first.buffers), std::move(first.staging));
  RetouchParams p;
  // Clarity adds a stage to the second call, so reuse is shown for a different set of passes and
  // not just for a repeat of the first call.
  p.clarity = 0.3f;
  ASSERT_TRUE(gpu_grade_chain(image, p));
  PooledBuffers second = buffer_pool_take(24 * 16);
  ASSERT_EQ(second.buffers.size(), 2u);
  std::vector<const GpuBuffer*> reused{second.buffers[0].get(), second.buffers[1].get(), second.staging.get()};
  // Passes swap the current and the spare buffer, so the two may return in the other order.
  // Sorting both lists compares which buffers came back, not their positions.
  std::ranges::sort(reused);
  std::vector<const GpuBuffer*> expected = kept;
  std::ranges::sort(expected);
  EXPECT_EQ(reused, expected);
}

// Takes what the pool holds for `pixels` and puts it back, keeping watch on each buffer.
std::vector<std::weak_ptr<GpuBuffer>> watch_pooled(uint32_t pixels) {
  PooledBuffers pooled = buffer_pool_take(pixels);
  // Weak pointers do not keep a buffer alive, so they expire when its last owner lets go. They
  // must be made before the owners are moved back into the pool.
  std::vector<std::weak_ptr<GpuBuffer>> watched(pooled.buffers.begin(), pooled.buffers.end());
  // Staging goes in last, after the pixel buffers: two of those and one staging buffer give the
  // three watches the caller expects.
  watched.push_back(pooled.staging);
  buffer_pool_return(pixels, std::move(pooled.buffers), std::move(pooled.staging));
  return watched;
}

TEST_F(GpuGradeChain, ACallWhoseReadBackFailsReleasesItsBuffersAndReturnsNoneToThePool) {
  const WorkingRgb image = textured_image(24, 16);
  constexpr uint32_t kPixels = 24 * 16;
  struct Case {
    const char* staging;
    void (*set)(RetouchParams&);
    const char* text;
  };
  // Two places to fail: the read-back that default parameters also reach, and the one inside the
  // highlights stage, which is why the second row sets highlights.
  const Case cases[] = {
      {"pipe_staging", [](RetouchParams&) {}, "GPU readback 失败"},
      {"read_f32_staging", [](RetouchParams& p) { p.highlights = 0.3f; }, "read_f32 同步失败"},
  };
  for (const Case& c : cases) {
    // Fills the pool again for each row, because the failing call of the previous row left it
    // empty.
    ASSERT_TRUE(gpu_grade_chain(image, RetouchParams{}));
    const auto watched = watch_pooled(kPixels);
    ASSERT_EQ(watched.size(), 3u);
    RetouchParams p;
    c.set(p);
    // Armed after the successful warm-up call, which needs its own read-back to work, and cleared
    // again before the first ASSERT that follows the failing call.
    lose_read_back(c.staging);
    const auto graded = gpu_grade_chain(image, p);
    set_gpu_test_seams({});
    ASSERT_FALSE(graded) << c.staging;
    EXPECT_EQ(graded.error(), c.text);
    // The pooled buffers the call took are gone with it, and it put none of its own back.
    EXPECT_TRUE(std::ranges::all_of(watched, [](const auto& buffer) { return buffer.expired(); })) << c.staging;
    // Checks the pool itself: expired watches show that the old buffers are gone, but not that no
    // new ones were put in their place.
    const PooledBuffers left = buffer_pool_take(kPixels);
    EXPECT_TRUE(left.buffers.empty() && !left.staging) << c.staging;
  }
  // The next call of that size starts afresh.
  EXPECT_LE(largest_difference(graded_on_gpu(image, RetouchParams{}), clamped_to_one(image)), 1e-4f);
}

TEST_F(GpuGradeChain, ThePreviewGradingStageTakesTheGpuRoad) {
  // Kept below 1 through the look, where the GPU's tone-curve clamp does not act.
  WorkingRgb image = textured_image(96, 64);
  for (float& v : image.data) v *= 0.6f;
  // Several modules act together here. The bound below is 1e-3, where the modules tested singly
  // with exposure, contrast, dehaze, vibrance, colour noise reduction or grain are held to 1e-4.
  RetouchParams p;
  p.exposure = 0.2f;
  p.contrast = 0.3f;
  p.dehaze = 0.2f;
  p.vibrance = 0.3f;
  p.curve_darks = 0.2f;
  p.color_noise_reduction = 0.3f;
  p.grain_amount = 0.2f;
  LogCapture log;
  const WorkingRgb graded = grade_preview_gpu_first(image, p);
  const auto lines = log.lines_containing("[调色] GPU 调色 [GPU] ");
  // The function returns a plain image with no sign of which road produced it, so the log line is
  // the evidence. Exactly one is required, which also makes reading lines[0] valid.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(" ms"));
  EXPECT_LE(largest_difference(graded, clamped_to_one(grade_working_rgb(image, p))), 1e-3f);
}

}  // namespace
}  // namespace engine::testing
