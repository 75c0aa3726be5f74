// Stage A on a small photo with the contract generator (tanh of its input): when it has work, which
// layers it predicts or reuses, what it pastes where, the body under its mask, the export's face caches
// and the thread count.
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/pipeline/stage_a.h"
#include "portrait_retouching/orchestration/pipeline/stage_a_blends.h"
#include "portrait_retouching/retouch_test_images.h"
#include "portrait_retouching/skin_adjustment/abpn_smoothing.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr uint32_t kStageAWidth = 96;
constexpr uint32_t kStageAHeight = 72;
constexpr FaceBox kStageAFaceBox{30, 20, 20, 20};  // crop square 32 × 32 at (24, 14)
// Each replacement image is flat with its own level, so a pasted pixel tells whether it came from
// the face or the body version.
constexpr uint8_t kStageAFlawLevel = 90;
constexpr uint8_t kStageABodyFlawLevel = 60;

Rgb8Image stage_a_photo() {
  Rgb8Image photo = flat_rgb8(kStageAWidth, kStageAHeight, 0);
  // The remainder runs from 0 to 169, so channels stay between 40 and 209. The different weights
  // for x, y and c make neighbouring pixels and channels differ, so a shifted paste shows up.
  for (uint32_t y = 0; y < kStageAHeight; ++y)
    for (uint32_t x = 0; x < kStageAWidth; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        photo.pixels[(std::size_t{y} * kStageAWidth + x) * 3 + c] = static_cast<uint8_t>(40 + (x * 5 + y * 3 + c * 17) % 170);
  return photo;
}

// Skin (class 1) over the whole face square of the crop, so neutral-gray smoothing acts on the crop.
FaceParsingEntry stage_a_skin_parsing(const FaceCropRect& rect) {
  // Maps the 512 x 512 mask onto the crop. For the 32 pixel crop at (24, 14) the scale is 0.0625,
  // so mask point (0, 0) lands on (24, 14) and (512, 512) on (56, 46).
  const float scale = static_cast<float>(rect.width) / 512.0f;
  FaceParsingEntry entry;
  entry.affine = {scale, 0, static_cast<float>(rect.x), 0, scale, static_cast<float>(rect.y)};
  entry.masks[1] = std::vector<float>(512 * 512, 1.0f);
  return entry;
}

// What a test can vary about its photo. The defaults give a preview with one parsed face, no skin
// segmentation and no body replacement.
struct StageAScene {
  std::vector<FaceBox> boxes{kStageAFaceBox};
  bool parsing = true;
  std::optional<float> skin{};  // a uniform skin segmentation at the photo's size
  bool bodyFlaw = false;
  bool exportMode = false;
};

// Builds the context the way the two modes need it. A preview gets its face caches here, each with
// a flat flaw-free crop; an export gets only the faces and the 8-bit source, from which stage A
// has to make the caches itself.
PipelineContext stage_a_context(const StageAScene& scene) {
  const Rgb8Image photo = stage_a_photo();
  RetouchInferenceCache cache;
  for (const FaceBox& box : scene.boxes) {
    RetouchFace face;
    face.box = box;
    if (scene.parsing) face.parsing = stage_a_skin_parsing(face_crop_rect(box, kStageAWidth, kStageAHeight));
    cache.faces.push_back(face);
    // Leaves face_caches empty for an export, so a crop found afterwards can only have been built
    // by the stage.
    if (scene.exportMode) continue;
    std::optional<FaceCache> faceCache = session_face_precompute(photo, face);
    if (faceCache) faceCache->roi_flaw_removed = flat_rgb8(faceCache->roi_rgb.width, faceCache->roi_rgb.height, kStageAFlawLevel);
    // An empty result is pushed too, because slot i has to belong to face i.
    cache.face_caches.push_back(std::move(faceCache));
  }
  // The shape is height first, then width.
  if (scene.skin)
    cache.skin_seg = FloatNdArray{{kStageAHeight, kStageAWidth},
                                  std::vector<float>(std::size_t{kStageAWidth} * kStageAHeight, *scene.skin)};
  if (scene.bodyFlaw) cache.body_flaw_removed = flat_rgb8(kStageAWidth, kStageAHeight, kStageABodyFlawLevel);
  PipelineContext context = make_pipeline_context(working_rgb_from_rgb8(photo), std::move(cache), scene.exportMode);
  if (scene.exportMode) context.export_source_rgb = photo;
  return context;
}

// The order is face flaw, face retouch, neutral gray, body flaw, body retouch. Calls below pass
// bare numbers in this order, and all other settings keep their defaults.
RetouchParams stage_a_params(float flaw, float retouch, float neutralGray, float bodyFlaw, float retouchBody) {
  RetouchParams p;
  p.flaw_removal_degree = flaw;
  p.retouch_degree = retouch;
  p.neutral_gray_skin_degree = neutralGray;
  p.flaw_removal_body_degree = bodyFlaw;
  p.retouch_body_degree = retouchBody;
  return p;
}

// Pixel (x, y) of a working image.
Rgb3f stage_a_pixel(const WorkingRgb& image, uint32_t x, uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 3;
  return {image.data[at], image.data[at + 1], image.data[at + 2]};
}

void expect_stage_a_pixel_near(const Rgb3f& actual, const Rgb3f& expected, float tolerance) {
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

// Takes the level through the same 8-bit conversion as the photo, which lets tests compare pasted
// pixels exactly instead of with a tolerance.
Rgb3f flat_working_pixel(uint8_t level) {
  return stage_a_pixel(working_rgb_from_rgb8(flat_rgb8(1, 1, level)), 0, 0);
}

// Throws on an error so that the calling test fails at once. The context is changed by the run:
// layers, caches and the base image may differ afterwards.
WorkingRgb run_stage_a_or_fail(const RetouchParams& p, PipelineContext& context) {
  auto result = run_stage_a(p, context);
  if (!result) throw std::runtime_error(result.error().text());
  return std::move(*result);
}

// Loading the generator is left to each test instead of SetUp, because some tests need a run
// without it or with another model under its id.
class StageATest : public ModelRuntimeTest {
 protected:
  static void load_generator() {
    const auto loaded = load_model_by_id("portrait_generator", test_model("apbn/generator.onnx"), "");
    if (!loaded) throw std::runtime_error(loaded.error().text());
  }
};

TEST_F(StageATest, AllSettingsOffReturnTheImageWithoutLogOrModel) {
  load_generator();
  for (const bool exportMode : {false, true}) {
    SCOPED_TRACE(exportMode ? "export" : "preview");
    // Skin and a body replacement are supplied, so nothing but the zero settings can keep the
    // stage from working.
    PipelineContext context = stage_a_context({.skin = 1.0f, .bodyFlaw = true, .exportMode = exportMode});
    // A copy, taken before the run because an export gives up its base image.
    const WorkingRgb original = context.base_image;
    LogCapture log;
    const WorkingRgb result = run_stage_a_or_fail(RetouchParams{}, context);
    EXPECT_EQ(result.data, original.data);
    EXPECT_TRUE(log.lines_containing("[A]").empty());
    EXPECT_TRUE(log.lines_containing("[export]").empty());
    EXPECT_FALSE(context.face_gray_layers[0] || context.body_gray_layer);
    if (exportMode) {
      // An export ends with a single black pixel as base image even when there was nothing to do,
      // so the caller must use the returned image.
      EXPECT_EQ(context.base_image.width, 1u);
      EXPECT_EQ(context.base_image.data, (std::vector<float>{0, 0, 0}));
      // With no work the source is kept and the face caches stay unbuilt; they are made only when
      // a setting asks for them.
      EXPECT_TRUE(context.export_source_rgb.has_value());
      ASSERT_EQ(context.export_face_caches.size(), 1u);
      EXPECT_FALSE(context.export_face_caches[0].has_value());
    } else {
      EXPECT_EQ(context.base_image.data, original.data);
    }
  }
}

// The limit itself does not count: 0.00001 leaves the image alone, while 0.00002 runs the
// smoothing. No generator is loaded, since this step works from the face parsing.
TEST_F(StageATest, NeutralGrayCountsOnlyAboveOneHundredThousandth) {
  struct Case {
    float degree;
    bool runs;
  };
  for (const Case& c : {Case{0.00001f, false}, Case{0.00002f, true}}) {
    SCOPED_TRACE(c.degree);
    PipelineContext context = stage_a_context({});
    const WorkingRgb original = context.base_image;
    LogCapture log;
    const WorkingRgb result = run_stage_a_or_fail(stage_a_params(0, 0, c.degree, 0, 0), context);
    // The completion line is written only when the stage had work, so its count separates an early
    // return from a run.
    EXPECT_EQ(log.lines_containing("[A] 完成").size(), c.runs ? 1u : 0u);
    EXPECT_EQ(log.lines_containing("[A] 人脸 1 中性灰磨皮完成").size(), c.runs ? 1u : 0u);
    if (!c.runs) {
      EXPECT_EQ(result.data, original.data);
    }
  }
}

// A cached layer is overwritten with this marker; a run that reuses the layer keeps it.
void mark_layer(std::optional<GrayLayer>& layer) {
  // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
  ASSERT_TRUE(layer.has_value());
  std::fill(layer->values.begin(), layer->values.end(), 0.8f);
}

// Exact comparison is fine because the same literal was stored. An empty layer counts as not
// marked.
bool is_marked(const std::optional<GrayLayer>& layer) {
  return layer && std::all_of(layer->values.begin(), layer->values.end(), [](float v) { return v == 0.8f; });
}

// Runs the stage three times on one context. The second run changes only the strength and must
// keep the marked layer; the third changes the flaw degree, which the layer was predicted for, and
// must replace it.
TEST_F(StageATest, LayersAreReusedForANewStrengthAndPredictedAgainForANewFlawStrength) {
  load_generator();
  struct Case {
    const char* name;
    StageAScene scene;
    // Returns a reference into the context, so one loop can mark and inspect either the face or
    // the body layer.
    std::function<std::optional<GrayLayer>&(PipelineContext&)> layer;
    std::function<float&(PipelineContext&)> storedFlawDegree;
    RetouchParams first;
    RetouchParams newStrength;  // the layer is reused
    RetouchParams newFlaw;      // the layer is predicted again
  };
  // The lambdas need the explicit reference return type. Without it they would return a copy, and
  // the std::function would hand out a reference to a temporary.
  const std::vector<Case> cases{
      {"face", {}, [](PipelineContext& c) -> auto& { return c.face_gray_layers[0]; },
       [](PipelineContext& c) -> auto& { return c.face_gray_layers_flaw_degree; }, stage_a_params(0.5f, 0.5f, 0, 0, 0),
       stage_a_params(0.5f, 0.9f, 0, 0, 0), stage_a_params(0.6f, 0.9f, 0, 0, 0)},
      // A face setting alone leaves the body layer as it is.
      {"body", {.parsing = false, .skin = 1.0f, .bodyFlaw = true},
       [](PipelineContext& c) -> auto& { return c.body_gray_layer; },
       [](PipelineContext& c) -> auto& { return c.body_gray_layer_flaw_degree; }, stage_a_params(0, 0, 0, 0.5f, 0.5f),
       stage_a_params(0.3f, 0.4f, 0, 0.5f, 0.9f), stage_a_params(0.3f, 0.4f, 0, 0.7f, 0.9f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineContext context = stage_a_context(c.scene);
    run_stage_a_or_fail(c.first, context);
    ASSERT_TRUE(c.layer(context).has_value());
    EXPECT_FALSE(is_marked(c.layer(context)));
    mark_layer(c.layer(context));
    // For the face the strength goes from 0.5 to 0.9 with the flaw degree still at 0.5.
    run_stage_a_or_fail(c.newStrength, context);
    EXPECT_TRUE(is_marked(c.layer(context)));
    run_stage_a_or_fail(c.newFlaw, context);
    ASSERT_TRUE(c.layer(context).has_value());
    EXPECT_FALSE(is_marked(c.layer(context)));
    // The std::string makes this compare the text; two char pointers would compare addresses. The
    // stored degree must follow the third run, 0.6 for the face and 0.7 for the body.
    EXPECT_EQ(c.storedFlawDegree(context), c.name == std::string("face") ? c.newFlaw.flaw_removal_degree
                                                                           : c.newFlaw.flaw_removal_body_degree);
  }
}

TEST_F(StageATest, AReusedFaceLayerIsAppliedAtTheNewStrength) {
  load_generator();
  PipelineContext context = stage_a_context({.parsing = false});
  run_stage_a_or_fail(stage_a_params(0.5f, 0.5f, 0, 0, 0), context);
  // With a known layer in place, the second result depends only on the crop, the flaw blend and
  // the new strength.
  mark_layer(context.face_gray_layers[0]);
  const WorkingRgb result = run_stage_a_or_fail(stage_a_params(0.5f, 0.9f, 0, 0, 0), context);
  const FaceCache& face = *context.inference_cache.face_caches[0];
  // Repeats the stage's face steps by hand and in the same order: the crop, half way toward its
  // flaw-free version, then the layer at 0.9. Blending after the layer would give other pixels.
  WorkingRgb region = working_rgb_from_rgb8(face.roi_rgb);
  blend_toward(region, working_rgb_from_rgb8(*face.roi_flaw_removed), 0.5f);
  const WorkingRgb expected = apply_abpn_face(region, *context.face_gray_layers[0], 0.9f);
  // Samples every fifth row and third column, and offsets by the crop's origin because the result
  // is the whole photo.
  for (uint32_t y = 0; y < region.height; y += 5)
    for (uint32_t x = 0; x < region.width; x += 3)
      EXPECT_EQ(stage_a_pixel(result, face.roi_x0 + x, face.roi_y0 + y), stage_a_pixel(expected, x, y));
}

// A missing generator is not an error: the run succeeds, the other steps still log their lines,
// and the image equals that of a run with both retouch degrees at 0.
TEST_F(StageATest, WithoutTheGeneratorOnlyTheGrayLayersAreSkipped) {
  const StageAScene scene{.skin = 1.0f, .bodyFlaw = true};
  PipelineContext withoutLayers = stage_a_context(scene);
  LogCapture log;
  const WorkingRgb result = run_stage_a_or_fail(stage_a_params(1, 1, 1, 1, 1), withoutLayers);
  for (const char* line : {"[A] 人脸 1 祛瑕疵完成", "[A] 人脸 1 中性灰磨皮完成", "[A] 身体祛瑕疵完成", "[A] 完成"})
    EXPECT_EQ(log.lines_containing(line).size(), 1u) << line;
  EXPECT_TRUE(log.lines_containing("[A] 身体磨皮完成").empty());
  EXPECT_FALSE(withoutLayers.face_gray_layers[0] || withoutLayers.body_gray_layer);
  // Needs a context of its own, since the first run has already changed the other one.
  PipelineContext noSmoothing = stage_a_context(scene);
  EXPECT_EQ(result.data, run_stage_a_or_fail(stage_a_params(1, 0, 1, 1, 0), noSmoothing).data);
}

TEST_F(StageATest, AFailedPredictionEndsTheStageAndKeepsTheLayersStoredBefore) {
  // A pose model stands in for the generator: its runs fail on the generator's input or give no layer shape.
  const auto loaded = load_model_by_id("portrait_generator", test_model("rtmpose/rtmpose_standing.onnx"), "");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text();
  // Without a cached layer the face prediction fails first. With one the face needs no prediction,
  // so the run gets as far as the body and fails there.
  for (const bool faceLayerCached : {false, true}) {
    SCOPED_TRACE(faceLayerCached ? "body prediction fails" : "face prediction fails");
    PipelineContext context = stage_a_context({.parsing = false, .skin = 1.0f});
    if (faceLayerCached) {
      // The shape matches the 32 x 32 crop, and the stored degree 0 equals the flaw degree passed
      // below; both are needed for the layer to be reused.
      context.face_gray_layers[0] = GrayLayer{{1, 1, 32, 32}, std::vector<float>(32 * 32, 0.8f)};
      context.face_gray_layers_flaw_degree = 0.0f;
    }
    LogCapture log;
    // Calls the stage directly, because the helper would turn the expected error into an
    // exception.
    const auto result = run_stage_a(stage_a_params(0, 0.5f, 0, 0, 0.5f), context);
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_TRUE(log.lines_containing("[A] 完成").empty());
    EXPECT_TRUE(log.lines_containing("[A] 身体磨皮完成").empty());
    // A layer present before the failure survives it, and an empty slot stays empty.
    EXPECT_EQ(is_marked(context.face_gray_layers[0]), faceLayerCached);
    EXPECT_FALSE(context.body_gray_layer.has_value());
  }
}

TEST_F(StageATest, ARegionPastTheEdgeIsPastedOnlyInsideTheImage) {
  struct Case {
    uint32_t x0, y0;
  };
  // The region starts at (86, 64) with 10 x 8 pixels inside, then just right of the image, then
  // just below it. The last two must change nothing.
  for (const Case& c : {Case{kStageAWidth - 10, kStageAHeight - 8}, Case{kStageAWidth, 3}, Case{5, kStageAHeight}}) {
    // Packs both coordinates into one number: (86, 64) is shown as 86064.
    SCOPED_TRACE(c.x0 * 1000 + c.y0);
    PipelineContext context = stage_a_context({.parsing = false});
    FaceCache& face = *context.inference_cache.face_caches[0];
    // The crop is 200 and its flaw-free version 30, so at full flaw degree a pasted pixel must be
    // 30.
    face.roi_rgb = flat_rgb8(40, 40, 200);
    face.roi_flaw_removed = flat_rgb8(40, 40, 30);
    face.roi_x0 = c.x0;
    face.roi_y0 = c.y0;
    const WorkingRgb original = context.base_image;
    const WorkingRgb result = run_stage_a_or_fail(stage_a_params(1, 0, 0, 0, 0), context);
    for (uint32_t y = 0; y < kStageAHeight; ++y)
      for (uint32_t x = 0; x < kStageAWidth; ++x) {
        // Lower bounds are enough: the 40 pixel region runs past the right and bottom edges from
        // (86, 64), and the other two origins never satisfy both conditions.
        const bool inside = x >= c.x0 && y >= c.y0;
        ASSERT_EQ(stage_a_pixel(result, x, y), inside ? flat_working_pixel(30) : stage_a_pixel(original, x, y))
            << x << ", " << y;
      }
  }
}

TEST_F(StageATest, BodyStepsNeedAMaskAboveOneMillionth) {
  load_generator();
  // Skin values below 0.2 are dropped from the body mask, so it stays 0 everywhere.
  for (const float skin : {0.0f, 0.19f}) {
    SCOPED_TRACE(skin);
    PipelineContext context = stage_a_context({.skin = skin, .bodyFlaw = true});
    FaceCache& face = *context.inference_cache.face_caches[0];
    // Changes the cached crop but not the photo, so level 77 in the result proves that the crop
    // was pasted.
    face.roi_rgb = flat_rgb8(face.roi_rgb.width, face.roi_rgb.height, 77);
    const WorkingRgb original = context.base_image;
    LogCapture log;
    const WorkingRgb result = run_stage_a_or_fail(stage_a_params(0, 0, 0, 1, 1), context);
    EXPECT_TRUE(log.lines_containing("[A] 身体").empty());
    // The settings ask for body work, so the stage counts as run even though the mask leaves
    // nothing to do.
    EXPECT_EQ(log.lines_containing("[A] 完成").size(), 1u);
    EXPECT_FALSE(context.body_gray_layer.has_value());
    // With only body settings the face loop still runs: each face region becomes its unprocessed crop.
    for (uint32_t y = 0; y < kStageAHeight; y += 2)
      for (uint32_t x = 0; x < kStageAWidth; x += 2) {
        const bool inFace = x >= face.roi_x0 && x < face.roi_x0 + face.roi_rgb.width && y >= face.roi_y0 &&
                            y < face.roi_y0 + face.roi_rgb.height;
        ASSERT_EQ(stage_a_pixel(result, x, y), inFace ? flat_working_pixel(77) : stage_a_pixel(original, x, y));
      }
  }
}

// With full flaw degree the mask alone sets the mix: skin 1 gives the replacement, skin 0.5 gives
// half of it and half of the photo.
TEST_F(StageATest, TheBodyFlawBlendFollowsTheMask) {
  struct Case {
    float skin;  // the body mask away from the faces
    float share;
  };
  for (const Case& c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}}) {
    SCOPED_TRACE(c.skin);
    PipelineContext context = stage_a_context({.parsing = false, .skin = c.skin, .bodyFlaw = true});
    const WorkingRgb original = context.base_image;
    LogCapture log;
    const WorkingRgb result = run_stage_a_or_fail(stage_a_params(0, 0, 0, 1, 0), context);
    EXPECT_EQ(log.lines_containing("[A] 身体祛瑕疵完成").size(), 1u);
    const Rgb3f flaw = flat_working_pixel(kStageABodyFlawLevel);
    // Two points lie near opposite corners and (40, 30) lies inside the face crop. Without parsing
    // the face does not lower the mask there, so the same share holds.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{90u, 70u}, std::pair{40u, 30u}}) {
      const Rgb3f before = stage_a_pixel(original, x, y);
      Rgb3f expected;
      // The mix is made on working values, not on bytes, so the expected value has to be built the
      // same way.
      for (std::size_t ch = 0; ch < 3; ++ch) expected[ch] = flaw[ch] * c.share + before[ch] * (1.0f - c.share);
      expect_stage_a_pixel_near(stage_a_pixel(result, x, y), expected, 1e-5f);
    }
  }
}

TEST_F(StageATest, AnExportCompletesItsFaceCachesAndReleasesTheSource) {
  struct Case {
    const char* name;
    std::vector<FaceBox> boxes;
    const char* line;  // the completion line, or nothing
  };
  // The third face lies outside the photo: its slot stays empty and it is skipped.
  const std::vector<Case> cases{
      {"three faces", {kStageAFaceBox, FaceBox{60, 30, 16, 16}, FaceBox{500, 500, 10, 10}},
       "[export] 人脸缓存预建完成: 3 张，已释放原图 RGB"},
      {"no faces", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineContext context = stage_a_context({.boxes = c.boxes, .skin = 1.0f, .exportMode = true});
    LogCapture log;
    const WorkingRgb result = run_stage_a_or_fail(stage_a_params(0.5f, 0, 0, 0, 0.5f), context);
    EXPECT_EQ(result.width, kStageAWidth);
    EXPECT_EQ(context.base_image.width, 1u);
    EXPECT_FALSE(context.export_source_rgb.has_value());
    EXPECT_EQ(log.lines_containing("[export]").size(), c.line ? 1u : 0u);
    if (c.line) {
      EXPECT_EQ(log.lines_containing(c.line).size(), 1u);
    }
    ASSERT_EQ(context.export_face_caches.size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      const FaceCropRect rect = face_crop_rect(c.boxes[i], kStageAWidth, kStageAHeight);
      // A box off the photo has a crop of width 0, and exactly such a slot must stay empty; the
      // slots still match the boxes by index.
      ASSERT_EQ(context.export_face_caches[i].has_value(), rect.width > 0) << i;
      if (context.export_face_caches[i]) {
        EXPECT_EQ(context.export_face_caches[i]->roi_x0, rect.x);
      }
    }
  }
}

TEST_F(StageATest, AnExportKeepsTheFaceCachesItAlreadyHas) {
  PipelineContext context = stage_a_context({.exportMode = true});
  FaceCache earlier;
  earlier.roi_rgb = flat_rgb8(8, 8, 140);
  earlier.roi_x0 = 3;
  earlier.roi_y0 = 4;
  // This cache sits at (3, 4), away from the (24, 14) where a newly made crop would start, so a
  // rebuild could not go unnoticed.
  context.export_face_caches[0] = earlier;
  const WorkingRgb result = run_stage_a_or_fail(stage_a_params(0.5f, 0, 0, 0, 0), context);
  ASSERT_TRUE(context.export_face_caches[0].has_value());
  EXPECT_EQ(context.export_face_caches[0]->roi_x0, 3u);
  // The cache has no flaw-free version, so the flaw degree of 0.5 has nothing to blend and the
  // crop's 140 arrives unchanged.
  EXPECT_EQ(stage_a_pixel(result, 3, 4), flat_working_pixel(140));
}

// An export may leave its base image empty: stage A then starts from its 8-bit source's own working image,
// made once the faces are done, and gives what it gives from that image handed in.
TEST_F(StageATest, AnExportWithAnEmptyBaseImageStartsFromItsEightBitSource) {
  load_generator();
  struct Case {
    const char* name;
    RetouchParams params;
  };
  const std::vector<Case> cases{
      {"nothing to do", stage_a_params(0, 0, 0, 0, 0)},
      {"faces", stage_a_params(0.5f, 0.7f, 0.8f, 0, 0)},
      {"faces and body", stage_a_params(0.5f, 0.7f, 0, 0.5f, 0.9f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StageAScene scene{.boxes = {kStageAFaceBox, FaceBox{60, 30, 16, 16}}, .skin = 1.0f, .exportMode = true};
    PipelineContext given = stage_a_context(scene);
    PipelineContext empty = stage_a_context(scene);
    // Emptied only after the context was built, so the two contexts differ in nothing else.
    empty.base_image = WorkingRgb{};
    const WorkingRgb expected = run_stage_a_or_fail(c.params, given);
    const WorkingRgb result = run_stage_a_or_fail(c.params, empty);
    EXPECT_EQ(result.width, kStageAWidth);
    EXPECT_EQ(result.height, kStageAHeight);
    // Compares inside EXPECT_TRUE, so a mismatch does not print the image data.
    EXPECT_TRUE(result.data == expected.data);
    // Both ways of starting leave the one pixel placeholder behind.
    EXPECT_EQ(empty.base_image.width * empty.base_image.height, 1u);
  }
}

// The faces are retouched side by side but pasted in face order: where two crops overlap, the later face's
// region is the one left, on any number of threads.
TEST_F(StageATest, OverlappingFacesArePastedInFaceOrder) {
  constexpr uint8_t kSecondFlawLevel = 200;
  for (const int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    // The crops cover columns 24 to 55 and 34 to 65, and rows 14 to 45 and 18 to 49, so they share
    // a block in which the paste order shows.
    PipelineContext context = stage_a_context({.boxes = {kStageAFaceBox, FaceBox{40, 24, 20, 20}}, .parsing = false});
    ASSERT_TRUE(context.inference_cache.face_caches[1].has_value());
    FaceCache& second = *context.inference_cache.face_caches[1];
    second.roi_flaw_removed = flat_rgb8(second.roi_rgb.width, second.roi_rgb.height, kSecondFlawLevel);
    // The arena limits how many threads the stage's parallel work can use, which makes one and
    // eight comparable in a single process.
    tbb::task_arena arena(threads);
    const WorkingRgb result = arena.execute([&] { return run_stage_a_or_fail(stage_a_params(1.0f, 0, 0, 0, 0), context); });
    // (40, 30) lies in both crop squares, (26, 16) in the first one only.
    expect_stage_a_pixel_near(stage_a_pixel(result, 40, 30), flat_working_pixel(kSecondFlawLevel), 1e-6f);
    expect_stage_a_pixel_near(stage_a_pixel(result, 26, 16), flat_working_pixel(kStageAFlawLevel), 1e-6f);
  }
}

// Builds a fresh context per call. A shared one would let the second run reuse the gray layers of
// the first and skip the predictions being compared.
WorkingRgb stage_a_on_threads(int threads) {
  PipelineContext context = stage_a_context({.skin = 1.0f, .bodyFlaw = true});
  tbb::task_arena arena(threads);
  return arena.execute([&] { return run_stage_a_or_fail(stage_a_params(0.6f, 0.7f, 0.8f, 0.5f, 0.9f), context); });
}

TEST_F(StageATest, OneAndEightThreadsAgree) {
  load_generator();
  const WorkingRgb one = stage_a_on_threads(1);
  const WorkingRgb eight = stage_a_on_threads(8);
  // Equality is exact, so the result may not depend on how the work was split.
  EXPECT_TRUE(one.data == eight.data);
  // Guards against both runs agreeing merely because neither changed the photo.
  EXPECT_NE(one.data, stage_a_context({}).base_image.data);
}

}  // namespace
}  // namespace engine::testing
