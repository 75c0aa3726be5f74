// The CPU grading pipeline: neutral controls leave every bit alone, each module is reached from its own
// controls, the modules run in their fixed order, and the thread count does not change a bit.
#include "portrait_retouching/color_grading/grade_working_rgb.h"

#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "portrait_retouching/color_grading/calibration.h"
#include "portrait_retouching/color_grading/white_balance.h"
#include "portrait_retouching/color_grading/color_editor.h"
#include "portrait_retouching/color_grading/dehaze.h"
#include "portrait_retouching/color_grading/detail.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/grading_wheels.h"
#include "portrait_retouching/color_grading/grain.h"
#include "portrait_retouching/color_grading/hsl.h"
#include "portrait_retouching/color_grading/lens.h"
#include "portrait_retouching/color_grading/tone_block.h"

namespace engine {
namespace {

// Values above 1 and a few negative samples, as exposure and earlier stages can leave them.
WorkingRgb pipeline_input() {
  // Samples run up to 1.3, so work on this image covers values past white as well as inside 0..1.
  WorkingRgb image = testing::noise_image(67, 41, 7, 1.3f);
  // The step of 97 leaves 1 when divided by 3, so the negatives take the channels in turn: sample
  // 0 is red of pixel 0, sample 97 green of pixel 32, sample 194 blue of pixel 64.
  for (std::size_t i = 0; i < image.data.size(); i += 97) image.data[i] = -0.05f;
  return image;
}

// One row of the neutral suite. The name becomes part of the GoogleTest name, so it must be unique
// in the suite and hold only letters, digits and underscores.
struct PipelineCase {
  std::string name;
  // Changes parameters that are otherwise at their defaults, so a case states just its difference
  // from neutral.
  std::function<void(RetouchParams&)> set;
};

class NeutralPipeline : public ::testing::TestWithParam<PipelineCase> {};

// Fields that shape a module but never start one.
INSTANTIATE_TEST_SUITE_P(
    FieldsThatStartNothing, NeutralPipeline,
    ::testing::Values(PipelineCase{"defaults", [](RetouchParams&) {}},
                      PipelineCase{"empty_curve_lists",
                                   [](RetouchParams& p) {
                                     // The loop goes over pointers, so clear() empties the lists
                                     // inside p; a loop over the lists by value would empty
                                     // copies.
                                     for (CurvePoints* curve : {&p.curve_rgb_points, &p.curve_luma_points,
                                                                &p.curve_red_points, &p.curve_green_points,
                                                                &p.curve_blue_points}) {
                                       curve->clear();
                                     }
                                   }},
                      PipelineCase{"one_point_and_merged_curves",
                                   [](RetouchParams& p) {
                                     // A single point spans no curve, so this list has to count as
                                     // neutral although its output differs from its input.
                                     p.curve_rgb_points = {{0.4f, 0.9f}};
                                     // The two x values lie about 4e-7 apart and merge into one
                                     // point. Kept as two, they would make a nearly vertical jump
                                     // from 0.1 to 0.8.
                                     p.curve_luma_points = {{0.6f, 0.1f}, {0.6000004f, 0.8f}};
                                   }},
                      PipelineCase{"shadow_split", [](RetouchParams& p) { p.curve_shadow_split = 0.1f; }},
                      PipelineCase{"midtone_split", [](RetouchParams& p) { p.curve_midtone_split = 0.7f; }},
                      PipelineCase{"highlight_split", [](RetouchParams& p) { p.curve_highlight_split = 0.9f; }},
                      PipelineCase{"wheel_hues",
                                   [](RetouchParams& p) {
                                     // A hue only gives a direction; with every wheel's saturation
                                     // left at its default there is nothing to tint.
                                     p.cg_shadow_hue = 40.0f;
                                     p.cg_midtone_hue = 120.0f;
                                     p.cg_highlight_hue = 200.0f;
                                     p.cg_global_hue = 300.0f;
                                   }},
                      PipelineCase{"wheel_blend", [](RetouchParams& p) { p.color_grading_blend = 1.0f; }},
                      PipelineCase{"wheel_balance", [](RetouchParams& p) { p.color_grading_balance = -0.8f; }},
                      PipelineCase{"editor_range",
                                   [](RetouchParams& p) {
                                     // These three choose which colours the editor would touch.
                                     // With the shifts left at their defaults the chosen range is
                                     // not changed.
                                     p.ce_hue_center = 90.0f;
                                     p.ce_hue_range = 60.0f;
                                     p.ce_smoothness = 1.0f;
                                   }},
                      PipelineCase{"detail_shapes",
                                   [](RetouchParams& p) {
                                     // The values are moved well away from neutral on purpose:
                                     // none may matter while the sharpening and the two noise
                                     // reduction amounts keep their defaults.
                                     p.sharpen_radius = 3.0f;
                                     p.sharpen_detail = 1.0f;
                                     p.nr_detail = 0.0f;
                                     p.nr_contrast = 1.0f;
                                     p.cnr_detail = 1.0f;
                                     p.cnr_smoothness = 0.0f;
                                   }},
                      PipelineCase{"lens_shapes",
                                   [](RetouchParams& p) {
                                     p.lens_constrain_crop = false;
                                     p.lens_vignette_midpoint = 0.1f;
                                   }}),
    [](const ::testing::TestParamInfo<PipelineCase>& info) { return info.param.name; });

TEST_P(NeutralPipeline, LeavesEveryBitOfTheImage) {
  const WorkingRgb image = pipeline_input();
  RetouchParams p;
  GetParam().set(p);
  // Checked apart from the image: a tone block that ran and happened to return equal samples would
  // pass the comparison below but not this line.
  EXPECT_FALSE(tone_block_active(p));
  const WorkingRgb out = grade_working_rgb(image, p);
  EXPECT_EQ(out.width, image.width);
  EXPECT_EQ(out.height, image.height);
  // There is no tolerance. One encoding and decoding round trip that moved a single sample by its
  // last bit would fail here, so neutral modules have to be skipped or be exact.
  EXPECT_TRUE(out.data == image.data);
}

// One control of one module, and that module called by itself.
struct ModuleCase {
  std::string name;
  std::function<void(RetouchParams&)> set;
  // Takes the same parameters as the pipeline and derives the module's own arguments from them. A
  // function given by bare name must stay callable with just these two arguments, and an overload
  // of it would make the name ambiguous here.
  std::function<WorkingRgb(const WorkingRgb&, const RetouchParams&)> module;
};

class SingleModule : public ::testing::TestWithParam<ModuleCase> {};

// The three tone block cases pass an airlight of 1.0 and leave dehaze at its default, so the
// pipeline must reach the same bits as that airlight gives.
INSTANTIATE_TEST_SUITE_P(
    EachModule, SingleModule,
    ::testing::Values(
        ModuleCase{"calibration", [](RetouchParams& p) { p.calib_red_hue = 0.5f; },
                   [](const WorkingRgb& i, const RetouchParams& p) {
                     return apply_calibration(i, calibration_values(p));
                   }},
        ModuleCase{"white_balance", [](RetouchParams& p) { p.global_tint = -0.4f; },
                   [](const WorkingRgb& i, const RetouchParams& p) {
                     return apply_white_balance(i, p.global_temperature, p.global_tint);
                   }},
        ModuleCase{"tone", [](RetouchParams& p) { p.contrast = 0.4f; },
                   [](const WorkingRgb& i, const RetouchParams& p) { return apply_tone_block(i, p, 1.0f); }},
        ModuleCase{"point_curve_beside_empty_lists",
                   [](RetouchParams& p) {
                     // Two emptied lists stand beside one real curve: they must act as identity
                     // curves and neither switch the block off nor disturb the red one.
                     p.curve_rgb_points.clear();
                     p.curve_luma_points.clear();
                     p.curve_red_points = {{0.0f, 0.2f}, {1.0f, 1.0f}};
                   },
                   [](const WorkingRgb& i, const RetouchParams& p) { return apply_tone_block(i, p, 1.0f); }},
        ModuleCase{"clarity", [](RetouchParams& p) { p.clarity = 0.6f; },
                   [](const WorkingRgb& i, const RetouchParams& p) { return apply_tone_block(i, p, 1.0f); }},
        ModuleCase{"hsl", [](RetouchParams& p) { p.hsl_orange_sat = 0.7f; },
                   [](const WorkingRgb& i, const RetouchParams& p) { return apply_hsl(i, p); }},
        ModuleCase{"color_editor", [](RetouchParams& p) { p.ce_lum_shift = -0.5f; }, apply_color_editor},
        ModuleCase{"wheels", [](RetouchParams& p) { p.cg_midtone_sat = 0.6f; },
                   [](const WorkingRgb& i, const RetouchParams& p) { return apply_grading_wheels(i, p); }},
        ModuleCase{"detail", [](RetouchParams& p) { p.sharpen_amount = 0.8f; },
                   [](const WorkingRgb& i, const RetouchParams& p) { return apply_detail(i, p); }},
        ModuleCase{"grain", [](RetouchParams& p) { p.grain_amount = 0.5f; },
                   [](const WorkingRgb& i, const RetouchParams& p) { return apply_grain(i, p.grain_amount); }},
        ModuleCase{"lens", [](RetouchParams& p) { p.lens_vignette = -0.7f; }, apply_lens_corrections}),
    [](const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.name; });

TEST_P(SingleModule, RunsThatModuleAlone) {
  const WorkingRgb image = testing::noise_image(48, 36, 11);
  RetouchParams p;
  GetParam().set(p);
  const WorkingRgb out = grade_working_rgb(image, p);
  // Without this line a control that reached no module would pass, as long as the module called by
  // itself did nothing either.
  EXPECT_NE(out.data, image.data);
  // Exact equality also shows that no other module touched the image before or after this one.
  EXPECT_TRUE(out.data == GetParam().module(image, p).data);
}

// The GPU's curve pass stops every value at 1 and leaves the rest, whether the lists are empty or hold the
// two-point identity.
TEST(GradeWorkingRgb, OnTheGpuFormulasANeutralLookWithEmptyCurveListsOnlyStopsAtOne) {
  const WorkingRgb image = pipeline_input();
  RetouchParams empty_lists;
  empty_lists.curve_rgb_points.clear();
  empty_lists.curve_luma_points.clear();
  empty_lists.curve_red_points.clear();
  empty_lists.curve_green_points.clear();
  empty_lists.curve_blue_points.clear();
  const WorkingRgb out = grade_working_rgb(image, empty_lists, GradingFormulas::gpu);
  ASSERT_EQ(out.data.size(), image.data.size());
  // For example 1.2 becomes 1.0, while 0.4 and the planted -0.05 come out as they went in; the
  // clamp has no lower end.
  for (std::size_t i = 0; i < image.data.size(); ++i) EXPECT_EQ(out.data[i], std::min(image.data[i], 1.0f)) << i;
  // Default parameters hold the two-point identity where the first call had empty lists, and both
  // must give the same bits.
  EXPECT_TRUE(out.data == grade_working_rgb(image, RetouchParams{}, GradingFormulas::gpu).data);
}

TEST(GradeWorkingRgb, APointCurveAloneClampsNegativesAndRoundTripsTheRest) {
  const WorkingRgb image = pipeline_input();
  RetouchParams p;
  // All three points lie on the diagonal, so the curve changes no value, yet its middle point is
  // enough to make the tone block run.
  p.curve_red_points = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
  ASSERT_TRUE(tone_block_active(p));
  const WorkingRgb out = grade_working_rgb(image, p);
  ASSERT_EQ(out.data.size(), image.data.size());
  for (std::size_t i = 0; i < image.data.size(); ++i) {
    // Negatives become exactly 0 in each channel, not just in red. Other red samples (i % 3 == 0)
    // are left out, because the curve itself acts on them.
    if (image.data[i] < 0.0f) {
      EXPECT_EQ(out.data[i], 0.0f) << i;
    } else if (i % 3 != 0) {
      // Green and blue only make the round trip. The tolerance is absolute up to 1 and relative
      // above it: 2e-5 at 0.3, 2.5e-5 at 1.25.
      EXPECT_NEAR(out.data[i], image.data[i], 2e-5f * std::max(1.0f, image.data[i])) << i;
    }
  }
}

TEST(GradeWorkingRgb, AnEmptyImageComesBackEmptyOfTheSameSize) {
  RetouchParams p;
  p.exposure = 1.0f;
  p.dehaze = 0.5f;
  p.hsl_red_hue = 0.5f;
  p.sharpen_amount = 1.0f;
  p.lens_distortion = 0.5f;
  // No width, no height, and neither. The active modules include dehaze and distortion, which must
  // cope with having no pixel to measure or sample.
  for (const WorkingRgb& image : {WorkingRgb{{}, 0, 5}, WorkingRgb{{}, 4, 0}, WorkingRgb{}}) {
    const WorkingRgb out = grade_working_rgb(image, p);
    EXPECT_TRUE(out.data.empty());
    // The sizes are kept even without data: 0 × 5 must come back as 0 × 5 and not as 0 × 0.
    EXPECT_EQ(out.width, image.width);
    EXPECT_EQ(out.height, image.height);
  }
}

// Every module with its controls active.
RetouchParams every_module_params() {
  // The order, thread and handed-over tests share these values. A module added to the pipeline
  // needs an active control here, or those tests pass without running it.
  RetouchParams p;
  p.calib_shadow_tint = 0.3f;
  p.calib_green_sat = -0.4f;
  p.global_temperature = 0.5f;
  p.global_tint = -0.2f;
  p.exposure = 0.3f;
  p.contrast = 0.2f;
  p.highlights = -0.4f;
  p.shadows = 0.5f;
  // With dehaze on, the airlight matters, so the order test has to work it out instead of passing
  // 1.0.
  p.dehaze = 0.4f;
  p.clarity = 0.3f;
  p.vibrance = 0.2f;
  p.curve_rgb_points = {{0.0f, 0.05f}, {0.5f, 0.55f}, {1.0f, 0.95f}};
  p.hsl_red_hue = 0.3f;
  p.hsl_blue_lum = -0.4f;
  p.ce_hue_center = 30.0f;
  p.ce_sat_shift = 0.5f;
  p.cg_shadow_hue = 220.0f;
  p.cg_shadow_sat = 0.5f;
  p.cg_global_lum = 0.1f;
  p.noise_reduction = 0.5f;
  p.color_noise_reduction = 0.4f;
  p.sharpen_amount = 0.6f;
  p.grain_amount = 0.3f;
  p.lens_distortion = 0.3f;
  p.lens_vignette = 0.4f;
  p.lens_defringe_purple = 0.5f;
  return p;
}

TEST(GradeWorkingRgb, RunsTheModulesInTheirOrder) {
  const WorkingRgb image = testing::noise_image(53, 37, 5);
  const RetouchParams p = every_module_params();
  // Dehaze is measured with calibration and white balance taken into account, and gets them as
  // callbacks: the first handles a whole image, the second one pixel.
  const ColourStepsBeforeDehaze steps{
      .calibrate = [](const WorkingRgb& i, const RetouchParams& q) { return apply_calibration(i, calibration_values(q)); },
      .white_balance = [](Rgb3f px, float t, float s) { return white_balance_pixel(px, t, s); }};
  // Takes the untouched image, since the two colour steps are handed over beside it; an already
  // calibrated image would bring calibration in twice.
  const float airlight = dehaze_params(image, p, steps);
  // From here each call works on the result of the one before. The modules do not commute, so
  // exchanging two of these lines generally changes the expected bits.
  WorkingRgb expected = apply_calibration(image, calibration_values(p));
  expected = apply_white_balance(expected, p.global_temperature, p.global_tint);
  expected = apply_tone_block(expected, p, airlight);
  expected = apply_hsl(expected, p);
  expected = apply_color_editor(expected, p);
  expected = apply_grading_wheels(expected, p);
  expected = apply_detail(expected, p);
  // Grain follows detail, so noise reduction does not smooth it and sharpening does not strengthen
  // it.
  expected = apply_grain(expected, p.grain_amount);
  // The lens step comes last and therefore acts on the grain too.
  expected = apply_lens_corrections(expected, p);
  EXPECT_TRUE(grade_working_rgb(image, p).data == expected.data);
}

TEST(GradeWorkingRgb, OneAndEightThreadsAgreeBitForBit) {
  const WorkingRgb image = testing::noise_image(211, 157, 31, 1.2f);
  const RetouchParams p = every_module_params();
  const auto on_threads = [&](int threads) {
    // The arena caps how many threads may join parallel work started inside execute(). Eight is an
    // upper limit, so a machine with fewer cores may use fewer.
    tbb::task_arena arena(threads);
    return arena.execute([&] { return grade_working_rgb(image, p); });
  };
  const WorkingRgb one = on_threads(1);
  EXPECT_NE(one.data, image.data);
  // Float addition depends on its order, so a sum whose grouping follows the thread count would
  // show up here as a changed last bit.
  EXPECT_TRUE(one.data == on_threads(8).data);
}

// One look for the handed-over test. The last two members have defaults, so most rows give only a
// name and a setter.
struct HandedOverCase {
  std::string name;
  std::function<void(RetouchParams&)> set;
  GradingFormulas formulas = GradingFormulas::cpu;
  // Every module that runs rewrites the image it is given, so no second image of the photo's size is made.
  bool in_place = true;
};

// An image handed over grades to the bits of the same image borrowed; where every module that runs rewrites
// its input (the tone block, HSL, the wheels, detail, the GPU formulas' clamp), the result lies in the
// input's own memory, and a neutral look gives the input back uncopied.
TEST(GradeWorkingRgb, AnImageHandedOverGradesAsABorrowedOneAndWhereItCanInItsOwnMemory) {
  const auto typical = [](RetouchParams& p) {
    p.exposure = 0.2f;
    p.contrast = 15.0f;
    p.clarity = 10.0f;
    p.vibrance = 10.0f;
  };
  // Only the last row sets in_place to false; its samples and size are still compared, but not its
  // address.
  const std::vector<HandedOverCase> cases = {
      {"neutral", [](RetouchParams&) {}},
      {"neutral_with_the_gpu_formulas", [](RetouchParams&) {}, GradingFormulas::gpu},
      {"typical_look", typical},
      {"typical_look_with_the_gpu_formulas", typical, GradingFormulas::gpu},
      {"tone_block_hsl_wheels_and_detail",
       [&](RetouchParams& p) {
         // The setter holds typical by reference, which is valid because the list and the lambda
         // both live until the test ends.
         typical(p);
         p.hsl_red_hue = 0.3f;
         p.cg_shadow_hue = 220.0f;
         p.cg_shadow_sat = 0.5f;
         p.sharpen_amount = 0.6f;
       }},
      {"every_module", [](RetouchParams& p) { p = every_module_params(); }, GradingFormulas::cpu, false},
  };
  for (const HandedOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    RetouchParams p;
    c.set(p);
    // Made anew for each case, because the move below leaves the previous one without its samples.
    WorkingRgb image = pipeline_input();
    // Passed as an lvalue, so the image must survive this call unchanged: the second call grades
    // it again.
    const WorkingRgb borrowed = grade_working_rgb(image, p, c.formulas);
    // Taken before the move. Moving a vector passes its buffer on without copying, so the address
    // can still be recognised in the result.
    const float* memory = image.data.data();
    const WorkingRgb handed_over = grade_working_rgb(std::move(image), p, c.formulas);
    EXPECT_TRUE(handed_over.data == borrowed.data);
    EXPECT_EQ(handed_over.width, borrowed.width);
    EXPECT_EQ(handed_over.height, borrowed.height);
    if (c.in_place) {
      // A second buffer made while the input was still held would have a different address, so
      // equality means the input's memory was reused.
      EXPECT_EQ(handed_over.data.data(), memory);
    }
  }
}

}  // namespace
}  // namespace engine
