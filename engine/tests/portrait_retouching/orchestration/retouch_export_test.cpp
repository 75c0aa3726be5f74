// The full-resolution export: the model needs of its values, the resident-chain choice and its CPU
// fall-back, the caches released on the way, the crop tool's geometry, and the file it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "image/file_bytes.h"
#include "image/jpeg/jpeg_encode.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/eye_enhancement/eye_brightening.h"
#include "portrait_retouching/orchestration/export_geometry.h"
#include "portrait_retouching/orchestration/export_needs.h"
#include "portrait_retouching/orchestration/export_output.h"
#include "portrait_retouching/orchestration/pipeline/stage_a.h"
#include "portrait_retouching/orchestration/preview_session_support.h"
#include "portrait_retouching/orchestration/resident_chain.h"
#include "portrait_retouching/orchestration/service.h"
#include "portrait_retouching/orchestration/skin_color_pass.h"
#include "portrait_retouching/orchestration/skin_masks.h"
#include "portrait_retouching/shared/luma_unsharp.h"
#include "support/exif_fixtures.h"
#include "support/exiftool_tags.h"
#include "support/file_size_limit.h"
#include "support/installed_gpu_context.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "support/outside_command.h"
#include "support/outside_resolution.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using Steps = std::vector<std::string_view>;

// With default values no model is wanted, so skipped_inference_steps returns every step it can
// name here, in a fixed order. The comparison is on the whole vector, so a reordered list fails as
// surely as a missing name.
TEST(ExportNeeds, NeutralValuesSkipAllEightStepsFaceDetectionFirst) {
  const InferenceNeeds needs = export_inference_needs(RetouchParams{});
  EXPECT_EQ(skipped_inference_steps(needs), (Steps{"人脸检测", "106关键点", "人脸解析", "头发解析", "皮肤分割", "RTMPose",
                                                   "FBBR预计算", "全身祛瑕疵预计算"}));
  // The log line is the same list joined with "、" behind a fixed prefix. Its exact text matters
  // because the export tests further down look for its beginning in the captured log.
  EXPECT_EQ(inference_needs_line(needs),
            "[cache/export] 推理需求: 跳过 人脸检测、106关键点、人脸解析、头发解析、皮肤分割、RTMPose、FBBR预计算、全身祛瑕疵预计算");
}

// One row: a change applied to default values, and the steps that must then still be skipped, in
// reported order.
struct NeedsCase {
  const char* name;
  std::function<void(RetouchParams&)> change;
  Steps skipped;
};

// Each row changes one value and lists what stays off, so a step missing from the list is one that
// value needs. 人脸预处理 is named only in the eyes and neck length rows, where face detection runs.
// The rows that skip face detection itself do not list it.
TEST(ExportNeeds, EachValueSwitchesOnWhatItReads) {
  // The last row sets 0.000001, which counts as neutral: all eight names come back, as for
  // untouched values. The body flaws row is the only one that needs skin segmentation, and it does
  // so without face detection.
  const NeedsCase cases[] = {
      {"teeth", [](RetouchParams& p) { p.teeth_whitening_degree = 0.5f; },
       {"106关键点", "头发解析", "皮肤分割", "RTMPose", "FBBR预计算", "全身祛瑕疵预计算"}},
      {"eyes", [](RetouchParams& p) { p.eye_brightening_degree = 0.5f; },
       {"人脸预处理", "皮肤分割", "RTMPose", "FBBR预计算", "全身祛瑕疵预计算"}},
      {"slimming", [](RetouchParams& p) { p.face_slimming_degree = 0.5f; },
       {"头发解析", "皮肤分割", "RTMPose", "FBBR预计算", "全身祛瑕疵预计算"}},
      {"hairline", [](RetouchParams& p) { p.hairline_adjust = -0.5f; },
       {"106关键点", "皮肤分割", "RTMPose", "FBBR预计算", "全身祛瑕疵预计算"}},
      {"ai body", [](RetouchParams& p) { p.ai_body_reshaping = 0.5f; },
       {"106关键点", "头发解析", "皮肤分割", "全身祛瑕疵预计算"}},
      {"neck length", [](RetouchParams& p) { p.neck_length_adjust = -0.5f; },
       {"人脸预处理", "皮肤分割", "FBBR预计算", "全身祛瑕疵预计算"}},
      {"body flaws", [](RetouchParams& p) { p.flaw_removal_body_degree = 0.5f; },
       {"人脸检测", "106关键点", "人脸解析", "头发解析", "RTMPose", "FBBR预计算"}},
      {"tiny temperature", [](RetouchParams& p) { p.skin_temperature = 0.000001f; },
       {"人脸检测", "106关键点", "人脸解析", "头发解析", "皮肤分割", "RTMPose", "FBBR预计算", "全身祛瑕疵预计算"}},
  };
  for (const NeedsCase& c : cases) {
    RetouchParams params;
    c.change(params);
    EXPECT_EQ(skipped_inference_steps(export_inference_needs(params)), c.skipped) << c.name;
  }
  // These four values together cover every step: slimming brings the 106 keypoints, hairline the
  // hair parsing, body reshaping RTMPose and FBBR, body flaws the skin segmentation and its own
  // precompute. With nothing left to skip, the line reads 全开 instead of an empty list.
  RetouchParams everything;
  everything.face_slimming_degree = 0.5f;
  everything.hairline_adjust = 0.5f;
  everything.ai_body_reshaping = 0.5f;
  everything.flaw_removal_body_degree = 0.5f;
  EXPECT_EQ(inference_needs_line(export_inference_needs(everything)), "[cache/export] 推理需求: 全开");
}

// One row: a change to default values, and whether export_reads_face_caches must then ask for the
// per-face caches.
struct CacheReadCase {
  const char* name;
  std::function<void(RetouchParams&)> change;
  bool reads;
};

// The false rows matter as much as the true ones. Teeth and hairline need face models in the table
// above, yet read no face cache, so needing inference and needing these caches are separate
// questions. A degree of 0.000001 again counts as zero.
TEST(ExportNeeds, TheFacesCachesAreBuiltForEveryStepThatReadsThem) {
  const CacheReadCase cases[] = {
      {"neutral", [](RetouchParams&) {}, false},
      {"face flaws", [](RetouchParams& p) { p.flaw_removal_degree = 0.5f; }, true},
      {"tiny neutral gray", [](RetouchParams& p) { p.neutral_gray_skin_degree = 0.000001f; }, false},
      {"slimming", [](RetouchParams& p) { p.face_slimming_degree = 0.5f; }, true},
      {"nose", [](RetouchParams& p) { p.nose_size_adjust = -0.5f; }, true},
      {"eyes", [](RetouchParams& p) { p.eye_brightening_degree = 0.5f; }, true},
      {"brow thickness", [](RetouchParams& p) { p.brow_thickness_left = 0.5f; }, false},
      {"teeth", [](RetouchParams& p) { p.teeth_whitening_degree = 0.5f; }, false},
      {"hairline", [](RetouchParams& p) { p.hairline_adjust = -0.5f; }, false},
      {"body flaws", [](RetouchParams& p) { p.flaw_removal_body_degree = 0.5f; }, false},
  };
  for (const CacheReadCase& c : cases) {
    RetouchParams params;
    c.change(params);
    EXPECT_EQ(export_reads_face_caches(params), c.reads) << c.name;
  }
}

// One row for the choice of the resident chain. The two flags say whether a GPU is present and
// whether the teeth and eye pipelines are; a reason of nullopt means the chain may run.
struct ResidentCase {
  const char* name;
  std::function<void(RetouchParams&)> change;
  bool gpu;
  bool pipelines;
  std::optional<std::string_view> reason;
};

// The rows fix the order of the checks: GPU, then skin colour, then preset, then the teeth and eye
// pipelines. Where several reasons hold at once, only the earliest may be reported, so moving a
// check changes what the log says.
TEST(ResidentChainChoice, GivesTheFirstReasonThatApplies) {
  const auto whitening = [](RetouchParams& p) { p.skin_whitening_degree = 0.5f; };
  // The teeth row also lacks pipelines but must report the missing skin colour, and the preset row
  // lacks them too but must report the preset. The plain resident row shows that missing pipelines
  // do no harm while neither teeth nor eyes are edited.
  const ResidentCase cases[] = {
      {"no GPU", whitening, false, true, "GPU 不可用"},
      {"no skin colour", [](RetouchParams& p) { p.teeth_whitening_degree = 0.5f; }, true, false, "无 stage_b 肤色参数"},
      {"preset",
       [](RetouchParams& p) {
         p.skin_whitening_degree = 0.5f;
         p.skin_preset_index = 3;
         p.skin_preset_degree = 0.5f;
         p.eye_brightening_degree = 0.5f;
       },
       true, false, "预设肤色"},
      {"eyes without pipelines",
       [](RetouchParams& p) {
         p.skin_whitening_degree = 0.5f;
         p.eye_brightening_degree = 0.5f;
       },
       true, false, "teeth_eyes GPU 不可用"},
      {"resident", whitening, true, false, std::nullopt},
      {"resident with eyes",
       [](RetouchParams& p) {
         p.skin_tint = 0.2f;
         p.eye_brightening_degree = 0.5f;
       },
       true, true, std::nullopt},
  };
  for (const ResidentCase& c : cases) {
    RetouchParams params;
    c.change(params);
    EXPECT_EQ(resident_chain_skip_reason(params, c.gpu, c.pipelines), c.reason) << c.name;
  }
}

// Sets only validity and openness; these are what decide here whether an eye gives a record and
// how strong it is.
EyeRegionMasks export_eye(bool valid, float openness) {
  EyeRegionMasks eye;
  eye.valid = valid;
  eye.openness = openness;
  return eye;
}

// Three faces offer five eyes but only two records. The closed eye of the first face drops out,
// the second face has no pair and so loses even its open eye, and the invalid eye of the third is
// skipped while its half-open one stays.
TEST(ResidentEyeRecords, ClosedEyesAndFacesWithoutAnEyePairAddNone) {
  RetouchInferenceCache cache;
  // The boxes start at x = 10, 30 and 50, so each face has its own region and a record built from
  // the wrong face's box would show.
  for (int k = 0; k < 3; ++k) {
    RetouchFace face;
    face.box = FaceBox{10.0f + 20 * k, 10, 10, 10};
    cache.faces.push_back(face);
  }
  PipelineContext context = make_pipeline_context(WorkingRgb{}, std::move(cache), true);
  FaceCache open_and_closed;
  open_and_closed.first_eye = export_eye(true, 1.0f);
  open_and_closed.second_eye = export_eye(true, 0.0f);
  FaceCache one_eye;
  one_eye.first_eye = export_eye(true, 1.0f);
  FaceCache invalid_and_half;
  invalid_and_half.first_eye = export_eye(false, 1.0f);
  invalid_and_half.second_eye = export_eye(true, 0.5f);
  // The caches run parallel to inference_cache.faces: entry k belongs to face k, and the two must
  // keep the same order and length.
  context.export_face_caches = {open_and_closed, one_eye, invalid_and_half};
  const auto records = resident_eye_records(context, 100, 40, 0.6f);
  ASSERT_EQ(records.size(), 2u);
  // The addresses are compared, not the contents: a record points into the context's own cache.
  // The context must therefore outlive the records, and the caches must not be released or resized
  // while they are in use.
  EXPECT_EQ(records[0].masks, &*context.export_face_caches[0]->first_eye);
  const MaskRect roi = eye_brightening_roi(context.inference_cache.faces[0].box, 100, 40);
  EXPECT_EQ(records[0].roi.x0, roi.first_column);
  EXPECT_EQ(records[0].roi.y1, roi.last_row);
  // With a degree of 0.6 and a fully open eye, white is 0.6 × 0.35 = 0.21, iris is half of that,
  // 0.105, and sharpen is (0.21 + 0.105) × 0.1 = 0.0315.
  EXPECT_FLOAT_EQ(records[0].white, 0.6f * 0.35f);
  EXPECT_FLOAT_EQ(records[0].iris, 0.6f * 0.35f * 0.5f);
  EXPECT_FLOAT_EQ(records[0].sharpen, (records[0].white + records[0].iris) * 0.1f);
  // Records are packed: the second one belongs to the third face, since the second face left no
  // gap. Openness scales the strength, so 0.5 turns 0.21 into 0.105.
  EXPECT_EQ(records[1].masks, &*context.export_face_caches[2]->second_eye);
  EXPECT_FLOAT_EQ(records[1].white, 0.6f * 0.35f * 0.5f);
}

constexpr uint32_t kExportWidth = 24;
constexpr uint32_t kExportHeight = 16;

// Builds an export context whose segmentation is 1 everywhere, so the skin steps act on the whole
// picture. The single face field and the empty face cache are there so that a release has
// something to drop.
PipelineContext export_skin_context() {
  RetouchInferenceCache cache;
  cache.image_width = kExportWidth;
  cache.image_height = kExportHeight;
  // The shape is rows first, {16, 24}, the reverse of the width and height order used for images.
  cache.skin_seg = FloatNdArray{{kExportHeight, kExportWidth}, std::vector<float>(kExportWidth * kExportHeight, 1.0f)};
  PipelineContext context = make_pipeline_context(WorkingRgb{}, std::move(cache), true);
  context.face_fields.emplace_back();
  context.export_face_caches.emplace_back(FaceCache{});
  return context;
}

WorkingRgb export_gradient() {
  return working_rgb_from_rgb8(gradient_image(kExportWidth, kExportHeight));
}

// Clarity, then the skin pass and grading on the CPU with the GPU's formulas (the chain runs only where the
// preview took the GPU), each once.
WorkingRgb clarity_then_cpu_steps(const RetouchParams& params) {
  PipelineContext context = export_skin_context();
  WorkingRgb image = export_gradient();
  // Taken from a context of its own, since the chain under test empties the context it is given.
  // The mask is copied, so it stays valid for both steps below.
  const FloatGrid skin = *skin_mask_for_size(context, kExportWidth, kExportHeight);
  // Clarity has to come before the skin pass: the expected picture is compared byte for byte, and
  // swapping the steps would give other values.
  image = *luma_unsharp_mask(image, skin, params.skin_clarity_degree);
  image = *encoded_skin_pass(image, skin, skin, encoded_skin_pass_values(params), std::nullopt);
  return grade_working_rgb(image, params, GradingFormulas::gpu);
}

// Whichever way the GPU fails, the caller still gets a picture, equal to the CPU steps run
// directly. Exact equality also catches clarity being applied a second time by the fall-back, as
// that would sharpen the picture again.
TEST(ResidentChain, EveryGpuFailureFallsBackToTheCpuStepsWithClarityAppliedOnce) {
  RetouchParams params;
  params.skin_clarity_degree = 0.8f;
  params.skin_whitening_degree = 0.5f;
  params.exposure = 0.3f;
  const WorkingRgb expected = clarity_then_cpu_steps(params);
  // One way for the GPU to fail: with or without an installed context, and the reason the log must
  // then name.
  struct Road {
    bool gpu;
    const char* reason;
  };
  for (const Road road : {Road{false, "GPU 未初始化"}, Road{true, "GPU 驻留链不可用"}}) {
    // The optional ties the installed context to one pass of the loop, so the first road runs
    // without any and the second does not leave its own behind.
    std::optional<InstalledGpuContext> gpu;
    if (road.gpu) gpu.emplace();
    PipelineContext context = export_skin_context();
    LogCapture log;
    const auto result = run_gpu_resident_chain(context, export_gradient(), params);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->data, expected.data) << road.reason;
    EXPECT_EQ(log.lines_containing(std::string("[export] GPU 驻留链失败，回退 CPU 磨皮+牙齿+亮眼+调色: ") + road.reason).size(), 1u);
    // The fall-back must release the same caches as a successful run: on return the fields, the
    // skin mask and the segmentation are gone, so a later step cannot count on them.
    EXPECT_TRUE(context.face_fields.empty() && !context.skin_mask && !context.inference_cache.skin_seg);
  }
}

// An export whose grading falls back to the CPU must still use GradingFormulas::gpu, not the
// default formulas, so that its look does not depend on whether the GPU worked.
TEST(ResidentChain, TheExportsGradingFallsBackWithTheFormulasOfTheGpuRoad) {
  RetouchParams params;
  params.color_brightness = 0.5f;
  params.sharpen_amount = 0.6f;
  const WorkingRgb image = export_gradient();
  const WorkingRgb gpu_formulas = grade_working_rgb(image, params, GradingFormulas::gpu);
  // Guards the test itself: if both formula sets gave the same picture for these values, the
  // comparison below would pass whichever one was used.
  ASSERT_NE(gpu_formulas.data, grade_working_rgb(image, params).data) << "the two roads differ here";
  InstalledGpuContext gpu;
  LogCapture log;
  EXPECT_EQ(grade_export_image(image, params).data, gpu_formulas.data);
  EXPECT_EQ(log.lines_containing("[调色] GPU 失败回退 CPU: ").size(), 1u);
}

// A missing skin mask is not treated like a GPU failure: there is no CPU fall-back, as those steps
// need the mask too, and the caller gets an error.
TEST(ResidentChain, WithoutSkinSegmentationTheChainEnds) {
  PipelineContext context = make_pipeline_context(WorkingRgb{}, RetouchInferenceCache{}, true);
  RetouchParams params;
  params.skin_whitening_degree = 0.5f;
  const auto result = run_gpu_resident_chain(context, export_gradient(), params);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "无 skin_mask");
}

TEST(ReleaseCachesBeforeGrading, DropsOnlyInAnExportAndOnlyOnce) {
  // The same context with export_mode off must keep its caches, because a preview goes on using
  // them for its next render.
  PipelineContext preview = export_skin_context();
  preview.export_mode = false;
  release_caches_before_grading(preview);
  EXPECT_EQ(preview.face_fields.size(), 1u);
  EXPECT_TRUE(preview.inference_cache.skin_seg.has_value());

  PipelineContext context = export_skin_context();
  // Fills the caches that export_skin_context leaves empty, so that the checks below see a real
  // release and not a container that was empty from the start.
  context.protect_mask = FloatGrid(2, 2);
  context.hair_fields.emplace_back();
  context.face_gray_layers.resize(2);
  LogCapture log;
  release_caches_before_grading(context);
  EXPECT_TRUE(context.face_fields.empty() && context.hair_fields.empty() && context.export_face_caches.empty() &&
              context.face_gray_layers.empty());
  EXPECT_FALSE(context.protect_mask || context.skin_mask || context.inference_cache.skin_seg);
  EXPECT_TRUE(contains(log, "[export] 调色前已释放推理/变形缓存"));
}

// A picture whose every pixel names its position: R = x, G = y, B = 7.
Rgb8Image positions(uint32_t width, uint32_t height) {
  // The size is computed in size_t so that the product cannot overflow 32 bits. Coordinates are
  // stored in one byte, so positions are unique only up to 256 pixels a side; larger pictures
  // would repeat.
  Rgb8Image image{width, height, std::vector<uint8_t>(std::size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 3];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 7;
    }
  return image;
}

// Reads one pixel without a bounds check, so callers must keep x and y inside the picture. Rows
// are packed, width × 3 bytes each, with no padding.
std::array<uint8_t, 3> export_pixel(const Rgb8Image& image, uint32_t x, uint32_t y) {
  const uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

TEST(ExportGeometry, AQuarterTurnSwapsTheSidesAndMovesPixelsClockwise) {
  // The sides differ, so a turn that moves pixels but forgets to swap width and height is caught.
  const Rgb8Image large = apply_export_geometry(Rgb8Image{3000, 2000, std::vector<uint8_t>(3000 * 2000 * 3, 9)},
                                                ExportCrop{.rotation90 = 1});
  EXPECT_EQ(large.width, 2000u);
  EXPECT_EQ(large.height, 3000u);
  const Rgb8Image turned = rotate_quarter_clockwise(positions(4, 3));
  EXPECT_EQ(export_pixel(turned, 2, 0), (std::array<uint8_t, 3>{0, 0, 7}));  // (x, y) → (H − 1 − y, x)
  // The far corner checks the same formula: source (3, 2) in a picture 3 high goes to (3 − 1 − 2,
  // 3) = (0, 3).
  EXPECT_EQ(export_pixel(turned, 0, 3), (std::array<uint8_t, 3>{3, 2, 7}));
  const Rgb8Image photo = positions(5, 4);
  // Quarter turns count modulo four, so 4 is a full turn and must return the very same pixels.
  EXPECT_EQ(apply_export_geometry(photo, ExportCrop{.rotation90 = 4}).pixels, photo.pixels);
  // Both flips together bring the last pixel, (4, 3) in a 5 × 4 picture, to the origin.
  const Rgb8Image flipped = apply_export_geometry(photo, ExportCrop{.flip_h = true, .flip_v = true});
  EXPECT_EQ(export_pixel(flipped, 0, 0), (std::array<uint8_t, 3>{4, 3, 7}));
}

// One crop with the size it must give and the source position that must end up at its top left
// pixel.
struct CropCase {
  const char* name;
  ExportCrop crop;
  uint32_t width, height, first_x, first_y;
};

TEST(ExportGeometry, CropValuesAreRoundedKeptInsideAndNeverTrustedBlindly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // An empty or reversed crop still gives one column: left 1.0 means column 20, which is pulled
  // back to 19. A negative start moves to 0 but the size keeps the full span, so −0.1 to 0.5 gives
  // 0.6 × 20 = 12 columns. One value that is not finite voids the whole crop, even the valid top
  // of 0.5 beside it.
  const CropCase cases[] = {
      {"quarter", {.left = 0.25, .top = 0.25, .right = 0.75, .bottom = 0.75}, 10, 5, 5, 3},
      {"right before left", {.left = 0.5, .right = 0.4}, 1, 10, 10, 0},
      {"left at the edge", {.left = 1.0}, 1, 10, 19, 0},
      {"left below zero", {.left = -0.1, .right = 0.5}, 12, 10, 0, 0},
      {"top below zero", {.top = -0.3, .bottom = 0.5}, 20, 8, 0, 0},
      {"not a number", {.left = nan, .top = 0.5}, 20, 10, 0, 0},
      {"infinite", {.right = inf}, 20, 10, 0, 0},
  };
  for (const CropCase& c : cases) {
    const Rgb8Image cropped = apply_export_geometry(positions(20, 10), c.crop);
    EXPECT_EQ(cropped.width, c.width) << c.name;
    EXPECT_EQ(cropped.height, c.height) << c.name;
    EXPECT_EQ(export_pixel(cropped, 0, 0), (std::array<uint8_t, 3>{static_cast<uint8_t>(c.first_x),
                                                                      static_cast<uint8_t>(c.first_y), 7}))
        << c.name;
  }
  // Checked apart from the table, since an angle that is not a number cannot be told from a size;
  // it must become no rotation.
  EXPECT_EQ(trusted_crop(ExportCrop{.angle = nan}).angle, 0.0);
}

TEST(ExportGeometry, AFineRotationKeepsTheSizeAndBlackensTheCorners) {
  const Rgb8Image flat{40, 30, std::vector<uint8_t>(40 * 30 * 3, 200)};
  const Rgb8Image turned = apply_export_geometry(flat, ExportCrop{.angle = 10});
  ASSERT_EQ(turned.width, 40u);
  ASSERT_EQ(turned.height, 30u);
  // A corner lies about (20, 15) from the centre. Turned by 10 degrees that becomes roughly (22.3,
  // 11.3) or (17.1, 18.2), outside the 40 × 30 picture either way, so no source pixel exists and
  // black fills in. The centre keeps its colour.
  for (const auto& [x, y] : {std::pair{0u, 0u}, {39u, 0u}, {0u, 29u}, {39u, 29u}})
    EXPECT_EQ(export_pixel(turned, x, y), (std::array<uint8_t, 3>{0, 0, 0})) << x << "," << y;
  EXPECT_EQ(export_pixel(turned, 20, 15), (std::array<uint8_t, 3>{200, 200, 200}));
}

// Only a PNG extension, in any case tested here, selects PNG; everything else is written as JPEG.
// A raw extension is replaced by .jpg, while .tif and a name without extension are kept as given.
TEST(ExportOutput, TheExtensionChoosesTheFormatAndARawNameBecomesJpeg) {
  struct TargetCase {
    const char* output;
    const char* path;
    bool png;
  };
  for (const TargetCase& c : {TargetCase{"/o/a.PNG", "/o/a.PNG", true}, TargetCase{"/o/noext", "/o/noext", false},
                              TargetCase{"/o/a.CR2", "/o/a.jpg", false}, TargetCase{"/o/a.tif", "/o/a.tif", false}}) {
    const ExportTarget target = export_target(c.output);
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.png, c.png) << c.output;
  }
  // Quality is clamped to 1 to 100: 0 becomes 1 and 150 becomes 100.
  for (const auto& [given, used] : {std::pair{0u, 1}, {1u, 1}, {95u, 95}, {100u, 100}, {150u, 100}})
    EXPECT_EQ(export_jpeg_quality(given), used) << given;
}

class ExportFileTest : public PreviewSessionTest {};

// When the output is the input file, a number is added to the output's own name, counting up from
// 2 until a name is free.
TEST_F(ExportFileTest, TheInputIsNeverTheTarget) {
  const std::string input = write_photo("in.jpg", 8, 8);
  EXPECT_EQ(path_sparing_input(folder_path("out.jpg"), input), folder_path("out.jpg"));
  EXPECT_EQ(path_sparing_input(input, input), folder_path("in_2.jpg"));
  // One byte is enough, as the name only has to be taken. The next call must then move on to 3.
  write_bytes(folder_path("in_2.jpg"), {1});
  // "./in.jpg" and the hard link are spelled differently from the input but are the same file, so
  // comparing path strings would miss them and overwrite the photo.
  EXPECT_EQ(path_sparing_input(folder_path("./in.jpg"), input), folder_path("./in_3.jpg"));
  ASSERT_EQ(::link(input.c_str(), folder_path("hard.jpg").c_str()), 0);
  EXPECT_EQ(path_sparing_input(folder_path("hard.jpg"), input), folder_path("hard_2.jpg"));
}

TEST_F(ExportFileTest, AQualityOfZeroEncodesAtOneAndAFailedWriteKeepsTheTarget) {
  const Rgb8Image image = gradient_image(16, 12);
  ASSERT_TRUE(write_export(image, ExportTarget{folder_path("q.jpg"), false}, 0));
  // Equal bytes show that the 0 was raised to 1 before encoding.
  EXPECT_EQ(read_file_bytes(folder_path("q.jpg")).value(), encode_jpeg_turbo(image, 0, 1).value());
  const std::string blocked = folder_path("blocked.jpg");
  // A directory with something inside cannot be replaced by a file, which makes the write fail
  // even for a user who may write everywhere.
  fs::create_directories(fs::path(blocked) / "inside");
  const auto written = write_export(image, ExportTarget{blocked, false}, 90);
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().message.starts_with("无法写入文件 " + blocked + ": ")) << written.error().message;
  EXPECT_TRUE(fs::exists(fs::path(blocked) / "inside"));
  // A failed write must clean up after itself: no temporary .part file may stay beside the target.
  for (const auto& entry : fs::directory_iterator(fs::path(blocked).parent_path()))
    EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
}

// Searches the raw bytes for the EXIF signature without parsing segments. The length 6 is given
// because the signature ends in two zero bytes; without it the view would stop after "Exif".
bool has_exif_segment(const std::vector<uint8_t>& jpeg) {
  const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  return bytes.find(std::string_view("Exif\0\0", 6)) != std::string_view::npos;
}

// A request with nothing but paths set; tests add the one value they are about.
ExportRequest neutral_export(const std::string& input, const std::string& output) {
  ExportRequest request;
  request.input_path = input;
  request.output_path = output;
  return request;
}

// Even with every inference step skipped, the export passes through crop, grading and the EXIF
// copy. The crop keeps the middle half of each side, so 64 × 48 becomes 32 × 24.
TEST_F(ExportFileTest, ANeutralExportRunsNoDetectionAndWritesTheCropWithTheSourceExif) {
  load_generator();
  const std::string input = folder_path("in.jpg");
  write_bytes(input, with_exif_orientation(tj_encode(gradient_image(64, 48), 0, 90), 1));
  ExportRequest request = neutral_export(input, folder_path("out.jpg"));
  request.crop = ExportCrop{.left = 0.25, .top = 0.25, .right = 0.75, .bottom = 0.75};
  LogCapture log;
  const auto written = export_retouched_image(request);
  ASSERT_TRUE(written) << written.error().text();
  EXPECT_EQ(*written, folder_path("out.jpg"));
  const std::vector<uint8_t> bytes = read_file_bytes(*written).value();
  const Rgb8Image out = tj_decode(bytes);
  EXPECT_EQ(out.width, 32u);
  EXPECT_EQ(out.height, 24u);
  EXPECT_TRUE(has_exif_segment(bytes));
  EXPECT_EQ(log.lines_containing("[cache/export] 推理需求: 跳过 人脸检测、").size(), 1u);
  // The skip line alone could be logged while detection ran anyway, so the absence of the
  // detection result is checked too.
  EXPECT_TRUE(log.lines_containing("[cache/export] 人脸检测:").empty());
  EXPECT_TRUE(contains(log, "[export] GPU 驻留链跳过: GPU 不可用"));
  EXPECT_TRUE(contains(log, "[调色] 管线总耗时"));
}

// A JPEG whose EXIF block carries a 30 000-byte maker note, so that the written export grows by that much
// when the block is copied into it.
std::string write_photo_with_large_exif(const std::string& path) {
  // The note is large enough to dominate the file size, yet fits in a single JPEG segment, which
  // holds less than 64 KiB.
  TiffDirectories directories;
  directories.ifd0 = {le_ascii(271, "Cam")};
  directories.exif = {le_undefined(37500, Bytes(30000, 7))};
  write_bytes(path, jpeg_with_exif(tj_encode(gradient_image(64, 48), 0, 90), little_endian_exif(directories)));
  return path;
}

TEST_F(ExportFileTest, AFailedExifCopyOnlyWarns) {
  load_generator();
  const std::string input = write_photo_with_large_exif(folder_path("in.jpg"));
  ASSERT_TRUE(export_retouched_image(neutral_export(input, folder_path("with.jpg"))));
  // This size is the basis of the limit below. The picture alone is at least 30 000 bytes smaller,
  // so a limit 15 000 below it leaves ample room for the picture and is clearly too small for the
  // copied block.
  const auto with_exif = fs::file_size(folder_path("with.jpg"));
  LogCapture log;
  std::expected<std::string, EngineError> written;
  {
    // Room for the picture alone, not for the picture with the copied block.
    const FileSizeLimit limit(with_exif - 15000);
    written = export_retouched_image(neutral_export(input, folder_path("without.jpg")));
  }
  ASSERT_TRUE(written) << written.error().text();
  EXPECT_EQ(log.lines_containing("写入EXIF元数据失败: File too large").size(), 1u);
  const std::vector<uint8_t> bytes = read_file_bytes(*written).value();
  // The export succeeded, so the file must be a complete picture without the block, not one cut
  // off in the middle of the copy.
  EXPECT_FALSE(has_exif_segment(bytes));
  EXPECT_EQ(tj_decode(bytes).width, 64u);
}

// Runs for both encoders, since JPEG and PNG report a failed write with different messages. The
// new picture must reach the target only when complete; writing over the old file directly would
// leave at most 512 bytes of it.
TEST_F(ExportFileTest, AnExportCutShortMidWriteKeepsTheEarlierOutputWhole) {
  load_generator();
  const std::string input = write_photo("in.jpg", 64, 48);
  const struct {
    const char* name;
    const char* error;
  } cases[] = {{"earlier.jpg", "无法写入文件 "}, {"earlier.png", "无法保存图像 "}};
  for (const auto& c : cases) {
    const std::string output = folder_path(c.name);
    ASSERT_TRUE(export_retouched_image(neutral_export(input, output)));
    const std::vector<uint8_t> earlier = read_file_bytes(output).value();
    constexpr rlim_t kWritable = 512;
    ASSERT_GT(earlier.size(), kWritable) << "the new file must be cut short, not refused at once";
    ExportRequest brighter = neutral_export(input, output);
    brighter.params.exposure = 1.0f;  // another picture, so a replaced file would show
    std::expected<std::string, EngineError> written;
    {
      // The inner scope ends the limit before the checks, so they and later passes of the loop
      // write without it.
      const FileSizeLimit limit(kWritable);
      written = export_retouched_image(brighter);
    }
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error().message, c.error + output + ": File too large");
    EXPECT_EQ(read_file_bytes(output).value(), earlier) << c.name;
  }
  for (const auto& entry : fs::directory_iterator(fs::path(input).parent_path()))
    EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
}

// The returned path, not the requested one, tells where the picture is. It differs when the output
// is the input or has a raw extension.
TEST_F(ExportFileTest, TheOutputNamesDecideWhatIsWrittenWhere) {
  load_generator();
  const std::string input = write_photo("in.jpg", 64, 48);
  const std::vector<uint8_t> original = read_file_bytes(input).value();
  struct NameCase {
    const char* output;
    const char* written;
    bool png;
  };
  for (const NameCase& c : {NameCase{"in.jpg", "in_2.jpg", false}, NameCase{"raw.CR2", "raw.jpg", false},
                            NameCase{"pic.PNG", "pic.PNG", true}, NameCase{"plain", "plain", false}}) {
    const auto written = export_retouched_image(neutral_export(input, folder_path(c.output)));
    ASSERT_TRUE(written) << written.error().text();
    EXPECT_EQ(*written, folder_path(c.written));
    // A PNG file carries the letters "PNG" in bytes 1 to 3, so the content is checked and not just
    // the name. The size check before it keeps these reads in bounds.
    const std::vector<uint8_t> bytes = read_file_bytes(*written).value();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G', c.png) << c.output;
  }
  EXPECT_EQ(read_file_bytes(input).value(), original) << "the input stays intact";
}

// Writes a copy of a real photo that states its resolution the way outside programs state it: Pillow's
// JFIF density in inches, EXIF alone (the JFIF header an aspect ratio only), PNG's pHYs, ImageMagick's
// JFIF density in centimetres, or nothing at all.
constexpr const char* kResolutionFixtureScript =
    "import sys\n"
    "from PIL import Image, TiffImagePlugin\n"
    "src, out, how = sys.argv[1:4]\n"
    "im = Image.open(src).convert('RGB').resize((384, 512))\n"
    "if how == 'jfif': im.save(out, dpi=(300, 300), quality=92)\n"
    "elif how == 'png': im.save(out, dpi=(300, 300))\n"
    "elif how == 'plain': im.save(out, quality=92)\n"
    "else:\n"
    "    exif = Image.Exif()\n"
    "    exif[282] = TiffImagePlugin.IFDRational(240, 1)\n"
    "    exif[283] = TiffImagePlugin.IFDRational(240, 1)\n"
    "    exif[296] = 2\n"
    "    im.save(out, exif=exif.tobytes(), quality=92)\n";

// Needs Pillow, ImageMagick and the sample photo installed on the machine. The value jfif_cm goes
// to convert; the others go to the script, where an unknown word ends in its EXIF branch. The word
// is passed unquoted, so it must stay a plain one.
void write_resolution_fixture(const std::string& path, const std::string& how) {
  const std::string photo = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
  const OutsideRun run =
      how == "jfif_cm"
          ? run_outside_command("convert " + shell_quoted(photo) +
                                " -resize 384x512! -units PixelsPerCentimeter -density 118 " + shell_quoted(path) +
                                " 2>&1")
          : run_outside_command("/usr/bin/python3 -c " + shell_quoted(kResolutionFixtureScript) + " " +
                                shell_quoted(photo) + " " + shell_quoted(path) + " " + how + " 2>&1");
  // The commands send stderr to stdout, so run.output holds the tool's own error. A failure here
  // ends this helper, not the calling test.
  ASSERT_EQ(run.exit_code, 0) << run.output;
}

// One source and what outside programs must read from its export. A max_size of 0 leaves the size
// alone, and the exiftool keys may carry a group prefix.
struct ResolutionCase {
  const char* name;
  const char* how;
  const char* source;
  const char* output;
  uint32_t max_size;
  const char* seen;
  std::map<std::string, std::string> exiftool;
};

TEST_F(ExportFileTest, TheSourcesPrintResolutionIsKeptWhereverItIsStated) {
  load_generator();
  // PNG stores whole pixels per metre: 300 / 0.0254 gives 11811, which is 118.11 per centimetre
  // and reads back as 300.00 per inch. Written as JPEG, the same source must state inches again.
  // Shrinking to 256 changes the pixels, 384 × 512 to 192 × 256, but not the density.
  const ResolutionCase cases[] = {
      {"JFIF only, 300 dpi", "jfif", "jfif.jpg", "jfif_out.jpg", 0,
       "identify 300.00 300.00 PixelsPerInch, Pillow 300.00 300.00",
       {{"JFIF:XResolution", "300"}, {"JFIF:YResolution", "300"}, {"JFIF:ResolutionUnit", "inches"}}},
      {"JFIF only, shrunk to 256 px", "jfif", "jfif_small.jpg", "jfif_small_out.jpg", 256,
       "identify 300.00 300.00 PixelsPerInch, Pillow 300.00 300.00", {{"ImageHeight", "256"}}},
      // Pillow gives no dpi for a density per centimetre, the source's as the written file's.
      {"JFIF in centimetres", "jfif_cm", "cm.jpg", "cm_out.jpg", 0,
       "identify 118.00 118.00 PixelsPerCentimeter, Pillow none", {{"JFIF:ResolutionUnit", "cm"}}},
      {"EXIF only, 240 dpi", "exif", "exif.jpg", "exif_out.jpg", 0,
       "identify 240.00 240.00 PixelsPerInch, Pillow 240.00 240.00",
       {{"IFD0:XResolution", "240"}, {"IFD0:ResolutionUnit", "inches"}}},
      {"PNG pHYs, 300 dpi", "png", "phys.png", "phys_out.png", 0,
       "identify 118.11 118.11 PixelsPerCentimeter, Pillow 300.00 300.00",
       {{"PixelsPerUnitX", "11811"}, {"PixelsPerUnitY", "11811"}, {"PixelUnits", "meters"}}},
      {"PNG pHYs written as JPEG", "png", "phys2.png", "phys2_out.jpg", 0,
       "identify 300.00 300.00 PixelsPerInch, Pillow 300.00 300.00", {{"JFIF:ResolutionUnit", "inches"}}},
      {"nothing stated stays unstated", "plain", "plain.jpg", "plain_out.jpg", 0,
       "identify 72.00 72.00 Undefined, Pillow none", {{"JFIF:ResolutionUnit", "None"}}},
  };
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = folder_path(c.source);
    write_resolution_fixture(input, c.how);
    ExportRequest request = neutral_export(input, folder_path(c.output));
    request.max_size = c.max_size;
    const auto written = export_retouched_image(request);
    ASSERT_TRUE(written) << written.error().text();
    EXPECT_EQ(resolution_seen_outside(*written), c.seen);
    std::vector<std::string> tags;
    for (const auto& entry : c.exiftool) tags.push_back(entry.first);
    const auto read = read_tags_with_exiftool(*written, tags);
    ASSERT_TRUE(read) << read.error();
    std::map<std::string, std::string> expected;
    // The reader returns names without their group, so "JFIF:XResolution" is looked up as
    // "XResolution". For a tag without a colon find gives npos, and npos + 1 wraps to 0, which
    // keeps the whole name.
    for (const auto& [tag, value] : c.exiftool) expected.emplace(tag.substr(tag.find(':') + 1), value);
    EXPECT_EQ(*read, expected);
  }
}

// The same request is sent twice: first refused because the generator is not loaded, then
// accepted. The limit applies to the longer side, so 64 × 48 with a limit of 32 becomes 32 × 24.
TEST_F(ExportFileTest, ASizeLimitShrinksTheDecodedPhotoAndTheGeneratorIsRequired) {
  const std::string input = write_photo("in.jpg", 64, 48);
  ExportRequest request = neutral_export(input, folder_path("small.jpg"));
  request.max_size = 32;
  const auto refused = export_retouched_image(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "portrait_generator 未加载");
  load_generator();
  LogCapture log;
  ASSERT_TRUE(export_retouched_image(request));
  EXPECT_TRUE(contains(log, "导出缩放: 64x48 -> 32x24"));
  EXPECT_EQ(tj_decode(read_file_bytes(folder_path("small.jpg")).value()).width, 32u);
}

TEST_F(ExportFileTest, ATypicalLookRunsEveryStageOnAPhotoWithFaces) {
  load_generator();
  load_face_detector();
  load_skin_segmentation();
  const std::string input = write_face_photo("face.jpg", 96, 72);
  ExportRequest request = neutral_export(input, folder_path("look.jpg"));
  request.params.retouch_degree = 0.5f;
  request.params.face_slimming_degree = 0.6f;
  request.params.skin_whitening_degree = 0.4f;
  request.params.teeth_whitening_degree = 0.5f;
  request.params.eye_brightening_degree = 0.5f;
  request.params.contrast = 20.0f;
  // The quarter turn swaps 96 × 72 to 72 × 96, and the fine angle of 3 degrees leaves that size as
  // it is.
  request.crop = ExportCrop{.angle = 3, .rotation90 = 1};
  LogCapture log;
  const auto written = export_retouched_image(request);
  ASSERT_TRUE(written) << written.error().text();
  // Had no face been found, the face steps would have had nothing to work on and the test would
  // prove little.
  EXPECT_TRUE(log.lines_containing("[cache/export] 人脸检测: 0 个").empty());
  EXPECT_TRUE(contains(log, "[pipeline/export] 完成"));
  const Rgb8Image out = tj_decode(read_file_bytes(*written).value());
  EXPECT_EQ(out.width, 72u);
  EXPECT_EQ(out.height, 96u);
}

// Three stages are replaced by small ones that fill a cache or look at what an earlier step left,
// so each release is seen from inside the run and not only at its end.
TEST_F(ExportFileTest, CachesAreReleasedAfterStageAAfterWarpAndBeforeGrading) {
  load_generator();
  const std::string input = write_photo("in.jpg", 24, 16);
  PreviewStages stages = PreviewStages::standard();
  stages.stage_a = [](const RetouchParams&, PipelineContext& context) -> std::expected<WorkingRgb, EngineError> {
    // Filled here so that the warp stage can tell whether the release after stage A really took
    // place.
    context.face_gray_layers.resize(1);
    context.inference_cache.body_flaw_removed = Rgb8Image{};
    return take_stage_a_input(context);
  };
  stages.warp = [](PipelineContext& context, WorkingRgb image, const RetouchParams&) -> std::expected<WorkingRgb, std::string> {
    // The base image is replaced by a single pixel rather than an empty picture, so later code
    // must not take its size for the photo's.
    EXPECT_EQ(context.base_image.width * context.base_image.height, 1u);
    EXPECT_FALSE(context.export_source_rgb);
    EXPECT_TRUE(context.face_gray_layers.empty());
    EXPECT_FALSE(context.inference_cache.body_flaw_removed);
    // Planted for the next check: the skin stage must find it gone, which shows the release after
    // the warp.
    context.body_flow = DenseFlow{};
    return image;
  };
  stages.skin = [](PipelineContext& context, WorkingRgb image, const RetouchParams&) -> std::expected<WorkingRgb, std::string> {
    EXPECT_FALSE(context.body_flow || context.inference_cache.body_pose || context.inference_cache.fbbr_precompute);
    return image;
  };
  LogCapture log;
  ASSERT_TRUE(export_retouched_image(neutral_export(input, folder_path("out.jpg")), stages));
  const std::vector<std::string> lines = log.lines();
  const auto released = std::ranges::find_if(lines, [](const std::string& l) { return l.contains("调色前已释放推理/变形缓存"); });
  const auto graded = std::ranges::find_if(lines, [](const std::string& l) { return l.contains("[调色] 管线总耗时"); });
  // Both searches return end() when the line is missing. A missing release line fails here, as
  // end() is not before anything, but a missing grading line could pass, which is why it is
  // checked separately below.
  EXPECT_LT(released, graded);
  EXPECT_NE(graded, lines.end());
}

}  // namespace
}  // namespace engine::testing
