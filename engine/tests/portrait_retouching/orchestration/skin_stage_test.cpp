/*
 * Runs run_skin_stage on a small synthetic picture and checks both the pixels it returns and what
 * it leaves in the PipelineContext. Segmentation goes in through the inference cache;
 * skin_mask_for_size turns it into a mask that the context keeps, so runs to be compared each get
 * a fresh context. Expected pixels come from a reference run or from calling the colour kernels
 * directly. Two tests install a GPU context on which the attempt fails, to pin down which formulas
 * a preview and an export then use.
 */
#include "portrait_retouching/orchestration/skin_stage.h"

#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <cmath>

#include "portrait_retouching/color_grading/white_balance.h"
#include "portrait_retouching/orchestration/skin_color_pass.h"
#include "portrait_retouching/orchestration/skin_masks.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"
#include "support/installed_gpu_context.h"
#include "support/log_capture.h"

namespace engine {
namespace {

constexpr uint32_t kStageWidth = 48;
// Width and height differ, so swapped rows and columns would show.
constexpr uint32_t kStageHeight = 32;

// Skin in the columns below `skin_cols`, varied colours so that every step has something to change.
WorkingRgb skin_stage_image() {
  WorkingRgb image{std::vector<float>(std::size_t{kStageWidth} * kStageHeight * 3), kStageWidth, kStageHeight};
  for (uint32_t y = 0; y < kStageHeight; ++y)
    for (uint32_t x = 0; x < kStageWidth; ++x) {
      // The remainder runs from 0 to 10, so t covers 0 to 1: pixel (0, 0) gets t = 0 and sRGB
      // (0.45, 0.35, 0.3), pixel (1, 1) gets t = 1 and (0.85, 0.65, 0.55).
      const float t = static_cast<float>((x * 7 + y * 3) % 11) / 10.0f;
      const Rgb3f pixel = srgb_pixel_to_working({0.45f + 0.4f * t, 0.35f + 0.3f * t, 0.3f + 0.25f * t});
      std::copy(pixel.begin(), pixel.end(), &image.data[(std::size_t{y} * kStageWidth + x) * 3]);
    }
  return image;
}

// Without a value the segmentation stays unset, which is not the same as a segmentation without
// skin. A value must not exceed kStageWidth, or the marks would run on into the next row.
PipelineContext skin_stage_context(std::optional<uint32_t> skin_cols) {
  RetouchInferenceCache cache;
  cache.image_width = kStageWidth;
  cache.image_height = kStageHeight;
  if (skin_cols) {
    FloatNdArray seg{{kStageHeight, kStageWidth}, std::vector<float>(std::size_t{kStageWidth} * kStageHeight, 0.0f)};
    for (uint32_t y = 0; y < kStageHeight; ++y)
      for (uint32_t x = 0; x < *skin_cols; ++x) seg.values[y * kStageWidth + x] = 1.0f;
    cache.skin_seg = std::move(seg);
  }
  return make_pipeline_context(skin_stage_image(), std::move(cache), false);
}

Rgb3f stage_pixel(const WorkingRgb& image, std::size_t i) {
  return {image.data[i * 3], image.data[i * 3 + 1], image.data[i * 3 + 2]};
}

TEST(SkinStage, AllNeutralReturnsTheImageAndBuildsNoMask) {
  PipelineContext context = skin_stage_context(kStageWidth);
  const WorkingRgb image = skin_stage_image();
  // Segmentation is available here, so the absent masks show that the stage builds them only on
  // demand.
  const auto out = run_skin_stage(context, image, RetouchParams{});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->data, image.data);
  EXPECT_FALSE(context.skin_mask);
  EXPECT_FALSE(context.protect_mask);
}

TEST(SkinStage, WithoutAPresetTemperatureGoesToTheColourPass) {
  struct Case {
    uint32_t index;
    float degree;
  };
  // Index 0, index 9 and a strength of 0.00001 each count as no preset, so temperature isn't held
  // back for a step after it.
  for (const Case& c : {Case{0, 1.0f}, Case{9, 1.0f}, Case{3, 0.00001f}}) {
    PipelineContext context = skin_stage_context(kStageWidth);
    RetouchParams params;
    params.skin_preset_index = c.index;
    params.skin_preset_degree = c.degree;
    params.skin_temperature = 0.5f;
    const WorkingRgb image = skin_stage_image();
    const auto out = run_skin_stage(context, image, params);
    ASSERT_TRUE(out);
    // The segmentation covers all columns, hence the mask of ones. The last two arguments are
    // temperature 0.5 and tint 0.
    EXPECT_EQ(out->data, par_map_working_rgb(image, FloatGrid(kStageHeight, kStageWidth, 1.0f), 0.5f, 0.0f).data)
        << c.index;
  }
}

TEST(SkinStage, APresetTakesTemperatureAfterItself) {
  PipelineContext context = skin_stage_context(kStageWidth);
  RetouchParams params;
  params.skin_preset_index = 5;
  params.skin_preset_degree = 0.8f;
  params.skin_temperature = 0.5f;
  const WorkingRgb image = skin_stage_image();
  const auto out = run_skin_stage(context, image, params);
  ASSERT_TRUE(out);
  const auto [a, b] = *skin_preset_target(5);
  const PreparedWhiteBalance warm = prepare_white_balance(0.5f, 0.0f);
  for (std::size_t i : {std::size_t{0}, std::size_t{77}, std::size_t{kStageWidth} * kStageHeight - 1}) {
    // The nesting fixes the order: the preset kernel works on the input pixel, the warm white
    // balance on its result. Both get a mask weight of 1.
    const Rgb3f expected = masked_white_balance_kernel(skin_row_kernel_a(stage_pixel(image, i), 1.0f, 0.8f, a, b), 1.0f, warm);
    const Rgb3f got = stage_pixel(*out, i);
    for (std::size_t ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], expected[ch], 1e-6f) << i;
  }
}

TEST(SkinStage, TintActsOnlyAboveItsThreshold) {
  const WorkingRgb image = skin_stage_image();
  PipelineContext faint = skin_stage_context(kStageWidth);
  RetouchParams params;
  // A value this small must not even cost a mask. The strong one below is negative, so the
  // threshold looks at the size and not the sign.
  params.skin_tint = 0.00001f;
  EXPECT_EQ(run_skin_stage(faint, image, params)->data, image.data);
  EXPECT_FALSE(faint.skin_mask);
  PipelineContext strong = skin_stage_context(kStageWidth);
  params.skin_tint = -0.3f;
  EXPECT_NE(run_skin_stage(strong, image, params)->data, image.data);
  EXPECT_TRUE(strong.skin_mask);
}

TEST(SkinStage, StepsThatNeedTheSkinMaskFailWithoutSegmentation) {
  struct Case {
    const char* name;
    RetouchParams params;
  };
  RetouchParams clarity;
  clarity.skin_clarity_degree = 0.2f;
  RetouchParams brightness;
  brightness.skin_brightness_degree = 0.5f;
  RetouchParams preset;
  preset.skin_preset_index = 2;
  preset.skin_preset_degree = 1.0f;
  // Each case switches on one step, so each step is shown to report the missing mask as an error
  // instead of skipping itself.
  for (const Case& c : {Case{"clarity", clarity}, Case{"brightness", brightness}, Case{"preset", preset}}) {
    PipelineContext context = skin_stage_context(std::nullopt);
    const auto out = run_skin_stage(context, skin_stage_image(), c.params);
    ASSERT_FALSE(out) << c.name;
    EXPECT_EQ(out.error(), "无 skin_mask") << c.name;
  }
}

TEST(SkinStage, TeethAndEyesAloneNeedNoSkinMask) {
  // The context has no faces either, so no pixel is required to change; the log lines show that
  // both steps were reached without asking for a mask.
  PipelineContext context = skin_stage_context(std::nullopt);
  RetouchParams params;
  params.teeth_whitening_degree = 1.0f;
  params.eye_brightening_degree = 1.0f;
  testing::LogCapture log;
  const auto out = run_skin_stage(context, skin_stage_image(), params);
  ASSERT_TRUE(out);
  EXPECT_FALSE(context.skin_mask);
  EXPECT_TRUE(contains(log, "[Skin] teeth="));
  EXPECT_TRUE(contains(log, "[Skin] eyes="));
  EXPECT_TRUE(contains(log, "[Skin] 完成: "));
}

TEST(SkinStage, MasksFollowTheFaceFields) {
  PipelineContext context = skin_stage_context(12);
  const auto plain = skin_mask_for_size(context, kStageWidth, kStageHeight);
  ASSERT_TRUE(plain);
  DisplacementField shift;
  shift.width = kStageWidth;
  shift.height = kStageHeight;
  // The field tells each pixel where to read from: with dx = -5 column x takes the value of column
  // x - 5, so the mask moves five columns to the right.
  shift.dx.assign(std::size_t{kStageWidth} * kStageHeight, -5.0f);
  shift.dy.assign(std::size_t{kStageWidth} * kStageHeight, 0.0f);
  context.face_fields.push_back(shift);
  const auto moved = skin_mask_for_size(context, kStageWidth, kStageHeight);
  ASSERT_TRUE(moved);
  // Columns 0 to 4 would read from outside the picture, so the comparison starts at 5.
  for (uint32_t x = 5; x + 5 < kStageWidth; ++x) EXPECT_NEAR(moved->at(10, x), plain->at(10, x - 5), 1e-5f) << x;
  EXPECT_EQ(context.skin_mask->values, plain->values);  // the cache stays unwarped
  RetouchParams params;
  params.skin_whitening_degree = 1.0f;
  const WorkingRgb image = skin_stage_image();
  const WorkingRgb out = *run_skin_stage(context, image, params);
  // Column 16 now reads column 11, the last of the 12 skin columns.
  EXPECT_GT(moved->at(10, 16), plain->at(10, 16) + 0.2f);
  PipelineContext unwarped = skin_stage_context(12);
  const WorkingRgb plain_out = *run_skin_stage(unwarped, image, params);
  const std::size_t band = 10 * kStageWidth + 16;  // more skin after the shift
  EXPECT_GT(out.data[band * 3 + 1], plain_out.data[band * 3 + 1] + 0.01f);
  // Column 46 reads column 41, far from the skin, so whitening must leave it alone.
  const std::size_t beyond = 10 * kStageWidth + 46;
  for (std::size_t ch = 0; ch < 3; ++ch) EXPECT_NEAR(out.data[beyond * 3 + ch], image.data[beyond * 3 + ch], 1e-6f);
}

TEST(SkinStage, ACachedMaskOfAnotherSizeIsBuiltAgain) {
  PipelineContext context = skin_stage_context(kStageWidth);
  ASSERT_TRUE(skin_mask_for_size(context, kStageWidth, kStageHeight));
  // The cached 48 × 32 mask can't serve this request. The call takes the width first, and 12 × 8
  // gives the 96 values.
  const auto smaller = skin_mask_for_size(context, 12, 8);
  ASSERT_TRUE(smaller);
  EXPECT_EQ(smaller->rows, 8u);
  EXPECT_EQ(smaller->cols, 12u);
  EXPECT_EQ(smaller->values.size(), 96u);
}

// No preset is set, so temperature goes through the colour pass.
RetouchParams every_skin_value() {
  RetouchParams params;
  params.skin_clarity_degree = 0.6f;
  params.skin_brightness_degree = 0.7f;
  params.skin_whitening_degree = 0.5f;
  params.skin_tone_unify_body_degree = 0.8f;
  params.skin_tint = 0.2f;
  params.skin_temperature = -0.3f;
  params.teeth_whitening_degree = 1.0f;
  params.eye_brightening_degree = 1.0f;
  return params;
}

TEST(SkinStage, TheGpuAttemptFallsBackToTheSameCpuResult) {
  const WorkingRgb image = skin_stage_image();
  PipelineContext cpu_context = skin_stage_context(30);
  // The reference run comes before the GPU context is installed. Requiring it to differ from the
  // input keeps two idle runs from passing as equal.
  const WorkingRgb on_cpu = *run_skin_stage(cpu_context, image, every_skin_value());
  EXPECT_NE(on_cpu.data, image.data);
  testing::InstalledGpuContext gpu;
  testing::LogCapture log;
  PipelineContext gpu_context = skin_stage_context(30);
  EXPECT_EQ(run_skin_stage(gpu_context, image, every_skin_value())->data, on_cpu.data);
  EXPECT_FALSE(contains(log, "gpu_stage_b="));
}

TEST(SkinStage, AnExportWhoseGpuAttemptFailsKeepsTheGpuFormulas) {
  const WorkingRgb image = skin_stage_image();
  RetouchParams params;
  params.skin_brightness_degree = 0.6f;
  params.skin_whitening_degree = 0.4f;
  params.skin_temperature = 0.3f;
  PipelineContext preview = skin_stage_context(30);
  const WorkingRgb cpu_formulas = *run_skin_stage(preview, image, params);
  const FloatGrid skin = *skin_mask_for_size(preview, kStageWidth, kStageHeight);
  // encoded_skin_pass supplies the GPU road's formulas before any GPU context is installed, from
  // the same mask and parameters as the preview run.
  const WorkingRgb gpu_formulas = *encoded_skin_pass(image, skin, skin, encoded_skin_pass_values(params), std::nullopt);
  // If the roads agreed, the two checks at the end couldn't tell which one ran.
  ASSERT_NE(gpu_formulas.data, cpu_formulas.data) << "the two roads differ here";
  testing::InstalledGpuContext gpu;
  PipelineContext exporting = skin_stage_context(30);
  exporting.export_mode = true;
  EXPECT_EQ(run_skin_stage(exporting, image, params)->data, gpu_formulas.data);
  // A preview on a failing GPU stays with the CPU pass.
  PipelineContext previewing = skin_stage_context(30);
  EXPECT_EQ(run_skin_stage(previewing, image, params)->data, cpu_formulas.data);
}

TEST(SkinStage, OneAndEightThreadsAgree) {
  const WorkingRgb image = skin_stage_image();
  const auto on_threads = [&](int threads) {
    // The arena caps how many threads the parallel loops inside may use. The context is made
    // inside as well, so the masks are built under the same cap. The comparison is exact: no
    // result may depend on how the work is split.
    tbb::task_arena arena(threads);
    return arena.execute([&] {
      PipelineContext context = skin_stage_context(30);
      return *run_skin_stage(context, image, every_skin_value());
    });
  };
  EXPECT_TRUE(on_threads(1).data == on_threads(8).data);
}

TEST(SkinStage, AnExportReadsItsOwnFaceCaches) {
  RetouchFace face;
  face.box = {10.0f, 8.0f, 12.0f, 12.0f};
  bridge::Array2F32 eye_mask{kStageHeight, kStageWidth, std::vector<float>(std::size_t{kStageWidth} * kStageHeight, 0.0f)};
  for (uint32_t x = 12; x < 20; ++x) eye_mask.values[12 * kStageWidth + x] = 1.0f;
  FaceCache with_eyes;
  with_eyes.first_eye = EyeRegionMasks{eye_mask, eye_mask, eye_mask, 0.3f, 1.0f, true};
  with_eyes.second_eye = with_eyes.first_eye;
  RetouchParams params;
  params.eye_brightening_degree = 1.0f;
  const WorkingRgb image = skin_stage_image();
  struct Case {
    bool preview_slot, export_slot, changed;
  };
  // Both cases run in export mode. With the eye masks only in the inference cache nothing changes;
  // with them in export_face_caches the picture does.
  for (const Case& c : {Case{true, false, false}, Case{false, true, true}}) {
    RetouchInferenceCache cache;
    cache.faces.push_back(face);
    cache.face_caches.push_back(c.preview_slot ? std::optional<FaceCache>(with_eyes) : std::nullopt);
    PipelineContext context = make_pipeline_context(image, std::move(cache), true);
    if (c.export_slot) context.export_face_caches[0] = with_eyes;
    const WorkingRgb out = *run_skin_stage(context, image, params);
    EXPECT_EQ(out.data != image.data, c.changed) << c.export_slot;
  }
}

TEST(SkinStage, UnificationMeasuresTheFacesAndKeepsTheProtectMask) {
  PipelineContext context = skin_stage_context(kStageWidth);
  RetouchFace face;
  face.box = {0.0f, 0.0f, 16.0f, 16.0f};
  face.parsing = FaceParsingEntry{};
  // 0.0625 is 32 / 512, so the 512 × 512 face space lands on columns and rows 0 to 31.
  face.parsing->affine = {0.0625f, 0.0f, 0.0f, 0.0f, 0.0625f, 0.0f};  // face space over the left 32 × 32
  face.parsing->masks[1] = std::vector<float>(512 * 512, 1.0f);
  context.inference_cache.faces.push_back(face);
  RetouchParams params;
  params.skin_tone_unify_body_degree = 1.0f;
  const WorkingRgb image = skin_stage_image();
  const WorkingRgb out = *run_skin_stage(context, image, params);
  EXPECT_TRUE(context.protect_mask);
  // Columns 32 to 47 lie outside the face space, which leaves skin that may change.
  EXPECT_NE(out.data, image.data);
  const std::size_t in_face = 10 * kStageWidth + 10;  // protected: the body mask is 0 there
  EXPECT_EQ(stage_pixel(out, in_face), stage_pixel(image, in_face));
}

}  // namespace
}  // namespace engine
