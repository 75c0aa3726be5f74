// The inference cache builder on the generated contract models: needs, missing models, the large-face
// flag, the per-face caches, and a whole photo with two faces and a standing person.
#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/body_reshaping/body_flow.h"
#include "portrait_retouching/body_reshaping/group_body_flow.h"
#include "portrait_retouching/body_reshaping/length_warps.h"
#include "portrait_retouching/body_reshaping/neck_warp.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/warp_stage.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

// Level (200, 120, 60): mid-grey on average, so the contract detector finds flaws everywhere.
Rgb8Image warm_photo(uint32_t width, uint32_t height, std::array<uint8_t, 3> colour = {200, 120, 60}) {
  Rgb8Image image{width, height, std::vector<uint8_t>(std::size_t{width} * height * 3)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = colour[i % 3];
  return image;
}

// Paints the rectangle [x0, x1) × [y0, y1) of the photo in one colour.
void paint_rect(Rgb8Image& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, std::array<uint8_t, 3> colour) {
  // The rectangle is not clipped, so it has to lie within the image.
  for (uint32_t y = y0; y < y1; ++y) {
    for (uint32_t x = x0; x < x1; ++x) {
      for (std::size_t c = 0; c < 3; ++c) image.pixels[(std::size_t{y} * image.width + x) * 3 + c] = colour[c];
    }
  }
}

// The hair stand-in labels pure blue as hair.
constexpr std::array<uint8_t, 3> kHairBlue = {0, 0, 255};
constexpr uint32_t kHairLabel17 = 17;

// A face box with its five points at the usual places.
RetouchFace face_at(float x, float y, float side) {
  // For face_at(140, 160, 120) the points are (176, 208), (224, 208), (200, 232), (182, 256) and
  // (218, 256). They are spread out, which the alignment for face parsing depends on.
  RetouchFace face;
  face.box = {x, y, side, side};
  const auto at = [&](float fx, float fy) { return FacePoint{x + fx * side, y + fy * side}; };
  face.keypoints = std::array<FacePoint, 5>{at(0.3f, 0.4f), at(0.7f, 0.4f), at(0.5f, 0.6f), at(0.35f, 0.8f),
                                            at(0.65f, 0.8f)};
  return face;
}

// Loads the eight models that the cache builder and the face precompute draw on, under the ids by
// which tests remove them again. A test that removes a model changes the loaded set for whatever
// runs after it in the same test, until SetUp loads it anew.
class InferenceCacheTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    load("skin_seg", test_model("apbn/skin_segmentation.onnx"));
    load("flaw_detection", test_model("apbn/detection_unet_fp16.onnx"));
    load("flaw_inpainting", test_model("apbn/inpainting_net.onnx"));
    load("rtmpose", test_model("rtmpose/rtmpose_standing.onnx"));
    load("fbbr", test_model("fbbr/fbbr_flow_generator_gpu_fp16.onnx"));
    load("landmark_106", model_in("VEXILO_FACE_ANALYSIS_DIR", "landmark_106.onnx"));
    // Labels 0..2 as the plain stand-in does, and hair (17) where the crop is blue.
    load("face_parsing", model_in("VEXILO_EYE_MODELS_DIR", "face_parsing_hair.onnx"));
    load("face_mesh", model_in("VEXILO_EYE_MODELS_DIR", "face_mesh.onnx"));
  }

  static void load(const std::string& id, const std::string& path) {
    // Throwing makes a failed load fail the test at once. Going on would look like a missing
    // model, which the builder accepts by leaving slots empty.
    const auto loaded = load_model_by_id(id, path, "");
    if (!loaded) throw std::runtime_error(loaded.error().text());
  }

  // Takes a pointer to the member to switch on, so a test names one need and the rest keep their
  // defaults.
  static InferenceNeeds only(bool InferenceNeeds::*need) {
    InferenceNeeds needs;
    needs.*need = true;
    return needs;
  }
};

// The large-face flag comes from the box and the photo size, not from a model: 150 is more than
// 0.4 * 300 = 120. It is therefore set even though no need is, and the absence of [cache] lines
// shows that no step was started.
TEST_F(InferenceCacheTest, NeedsAllZeroGiveOnlyTheSizeAndTheLargeFaceFlag) {
  LogCapture log;
  const RetouchInferenceCache cache =
      build_inference_cache(loaded_retouch_models(), warm_photo(300, 200), {face_at(10, 10, 150)}, InferenceNeeds{});
  EXPECT_EQ(cache.image_width, 300u);
  EXPECT_EQ(cache.image_height, 200u);
  EXPECT_TRUE(cache.large_face);
  EXPECT_FALSE(cache.skin_seg || cache.body_pose || cache.fbbr_precompute || cache.body_flaw_removed);
  ASSERT_EQ(cache.faces.size(), 1u);
  EXPECT_FALSE(cache.faces[0].landmarks || cache.faces[0].parsing || cache.faces[0].hair_parsing);
  EXPECT_TRUE(log.lines_containing("[cache]").empty());
}

// Skin map, pose, flow precompute and flaw image belong to the photo, so an empty face list must
// not skip them. The face step still reports itself once.
TEST_F(InferenceCacheTest, APhotoWithoutFacesStillGetsEveryWholePhotoResult) {
  LogCapture log;
  const RetouchInferenceCache cache =
      build_inference_cache(loaded_retouch_models(), warm_photo(240, 320), {}, InferenceNeeds::all());
  EXPECT_TRUE(cache.skin_seg);
  EXPECT_TRUE(cache.body_pose);
  EXPECT_TRUE(cache.fbbr_precompute);
  EXPECT_TRUE(cache.body_flaw_removed);
  EXPECT_FALSE(cache.large_face);
  EXPECT_EQ(log.lines_containing("[cache] 预处理人脸").size(), 1u);
}

TEST_F(InferenceCacheTest, TheBodyFlawNeedWithoutASkinMapDoesNothing) {
  LogCapture log;
  // The flaw step works on the skin map, which is absent here for two different reasons: first it
  // was not asked for, then it was asked for but its model is gone. In both cases the step must
  // not even log a start, although the flaw models themselves are loaded.
  InferenceNeeds needs = only(&InferenceNeeds::body_flaw_precompute);
  EXPECT_FALSE(build_inference_cache(loaded_retouch_models(), warm_photo(64, 64), {}, needs).body_flaw_removed);
  remove_loaded_model("skin_seg");
  needs.skin_segmentation = true;
  EXPECT_FALSE(build_inference_cache(loaded_retouch_models(), warm_photo(64, 64), {}, needs).body_flaw_removed);
  EXPECT_TRUE(log.lines_containing("[cache] 全身祛瑕疵").empty());
}

TEST_F(InferenceCacheTest, APhotoWithoutFlawsStoresNoBodyFlawImage) {
  InferenceNeeds needs = only(&InferenceNeeds::body_flaw_precompute);
  needs.skin_segmentation = true;
  // The dark photo does get its skin map, so the empty flaw slot can't be put down to a missing
  // map. It means that nothing was found, and the slot stays empty instead of holding a copy of
  // the photo. The warm photo of the same size, run with the same needs, fills it.
  const RetouchInferenceCache dark = build_inference_cache(loaded_retouch_models(), warm_photo(64, 64, {20, 20, 20}), {}, needs);
  EXPECT_TRUE(dark.skin_seg);
  EXPECT_FALSE(dark.body_flaw_removed);
  EXPECT_TRUE(build_inference_cache(loaded_retouch_models(), warm_photo(64, 64), {}, needs).body_flaw_removed);
}

// With a longer side of 1000 the limit is 400: a box of 500 passes, exactly 400 does not, and 401
// does. The last positive case has the long side as height, and the large box is second in the
// list and wide in one direction only.
TEST(LargeFace, StrictlyAboveFortyPercentOfTheLongerSide) {
  EXPECT_TRUE(has_large_face({face_at(0, 0, 500)}, 1000, 600));
  EXPECT_FALSE(has_large_face({face_at(0, 0, 400)}, 1000, 600));
  RetouchFace wide = face_at(0, 0, 10);
  wide.box.width = 401;
  EXPECT_TRUE(has_large_face({face_at(0, 0, 10), wide}, 600, 1000));
  EXPECT_FALSE(has_large_face({}, 10, 10));
}

TEST_F(InferenceCacheTest, EachMissingModelLeavesOnlyItsSlotEmpty) {
  struct Case {
    std::string id;
    std::string warning;  // empty: none
  };
  // Each row removes one model and says which warning must follow. Only the skin model has one;
  // for the others an empty slot without a failure line is the expected outcome.
  for (const Case& c : std::vector<Case>{{"skin_seg", "皮肤分割失败: 皮肤分割模型未加载"},
                                         {"rtmpose", ""},
                                         {"fbbr", ""},
                                         {"flaw_detection", ""},
                                         {"flaw_inpainting", ""},
                                         {"landmark_106", ""},
                                         {"face_parsing", ""}}) {
    SCOPED_TRACE(c.id);
    remove_loaded_model(c.id);
    // Capturing starts after the removal, so the log holds what the build writes and nothing from
    // taking the model out.
    LogCapture log;
    const RetouchInferenceCache cache =
        build_inference_cache(loaded_retouch_models(), warm_photo(320, 240), {face_at(100, 60, 120)}, InferenceNeeds::all());
    const RetouchFace& face = cache.faces[0];
    EXPECT_EQ(cache.skin_seg.has_value(), c.id != "skin_seg");
    EXPECT_EQ(cache.body_pose.has_value(), c.id != "rtmpose");
    // The flow precompute needs the pose, so it is lost with either model.
    EXPECT_EQ(cache.fbbr_precompute.has_value(), c.id != "fbbr" && c.id != "rtmpose");
    // Three models can empty this slot: the two flaw models directly, and the skin model because
    // the step needs its map.
    EXPECT_EQ(cache.body_flaw_removed.has_value(),
              c.id != "flaw_detection" && c.id != "flaw_inpainting" && c.id != "skin_seg");
    EXPECT_EQ(face.landmarks.has_value(), c.id != "landmark_106");
    EXPECT_EQ(face.parsing.has_value(), c.id != "face_parsing");
    for (const char* step : {"皮肤分割失败", "骨骼检测失败", "FBBR预计算失败", "全身祛瑕疵预计算失败", "关键点检测失败", "解析失败"}) {
      // starts_with ties a warning to its step: in the skin_seg case the first step expects one
      // line and the other five expect none. In the remaining cases all six expect none.
      const bool expected = !c.warning.empty() && c.warning.starts_with(step);
      EXPECT_EQ(log.lines_containing(step).size(), expected ? 1u : 0u) << step;
    }
    // Loads the whole set again, so that the next case lacks its own model and no other.
    SetUp();
  }
}

// Hair parsing uses the face parsing model, but a parse made for hair alone must not appear in the
// face's parsing slot. A caller that asked for hair would otherwise find data it did not request.
TEST_F(InferenceCacheTest, HairParsingAloneParsesEveryFaceOnceAndStoresNoFaceParse) {
  LogCapture log;
  const RetouchInferenceCache cache = build_inference_cache(
      loaded_retouch_models(), warm_photo(400, 200), {face_at(20, 40, 120), face_at(220, 40, 120)},
      only(&InferenceNeeds::hair_parsing));
  for (const RetouchFace& face : cache.faces) {
    EXPECT_FALSE(face.parsing);
    EXPECT_FALSE(face.landmarks);
  }
  // The warm photo has no blue, so the stand-in labels no hair: each face is parsed once and reported
  // without hair.
  EXPECT_EQ(log.lines_containing("人脸 1 无头发区域").size(), 1u);
  EXPECT_EQ(log.lines_containing("人脸 2 无头发区域").size(), 1u);
  // This text is also part of the hair success message, so the check rules out both kinds of
  // completed parse.
  EXPECT_TRUE(log.lines_containing("解析完成").empty());
}

TEST_F(InferenceCacheTest, BlueHairAboveAFaceFillsItsHairSlotWithTheHairLabelOnly) {
  Rgb8Image photo = warm_photo(400, 440);
  // The blue covers x 120 to 279 and y 60 to 149, ending 10 rows above the face box, which starts
  // at y = 160. The sample points below are photo coordinates: (200, 100) is inside the blue,
  // (200, 220) is the centre of the box, and (110, 100) lies 10 pixels left of the blue.
  paint_rect(photo, 120, 60, 280, 150, kHairBlue);  // above the face box (140, 160, 120)
  LogCapture log;
  InferenceNeeds needs = only(&InferenceNeeds::hair_parsing);
  needs.face_parsing = true;
  const RetouchInferenceCache cache = build_inference_cache(loaded_retouch_models(), photo, {face_at(140, 160, 120)}, needs);
  const RetouchFace& face = cache.faces.at(0);
  ASSERT_TRUE(face.hair_parsing);
  // The model also labels skin in this crop, as the face parse shows further down; the hair slot
  // must drop it and keep label 17 alone.
  EXPECT_EQ(face.hair_parsing->masks.size(), 1u);
  EXPECT_TRUE(face.hair_parsing->masks.contains(kHairLabel17));
  EXPECT_EQ(sample_face_mask_512(*face.hair_parsing, kHairLabel17, 200, 100), 1.0f) << "in the blue";
  EXPECT_EQ(sample_face_mask_512(*face.hair_parsing, kHairLabel17, 200, 220), 0.0f) << "on the face";
  EXPECT_EQ(sample_face_mask_512(*face.hair_parsing, kHairLabel17, 150, 100), 1.0f) << "near the blue's left edge";
  EXPECT_EQ(sample_face_mask_512(*face.hair_parsing, kHairLabel17, 110, 100), 0.0f) << "left of the blue";
  // The face parse keeps hair too, beside the skin.
  ASSERT_TRUE(face.parsing);
  EXPECT_TRUE(face.parsing->masks.contains(1u));
  EXPECT_TRUE(face.parsing->masks.contains(kHairLabel17));
  EXPECT_EQ(sample_face_mask_512(*face.parsing, 1, 200, 220), 1.0f);
  EXPECT_EQ(log.lines_containing("人脸 1 头发解析完成").size(), 1u);
  // The face number stands directly before the message, so this does not match the hair line,
  // which has another word in between.
  EXPECT_EQ(log.lines_containing("人脸 1 解析完成").size(), 1u);
}

TEST_F(InferenceCacheTest, ADegenerateAlignmentLeavesOnlyThatFacesParsesEmpty) {
  Rgb8Image photo = warm_photo(400, 240);
  // Blue along the whole top edge gives the second face some hair to find, so its hair slot can be
  // expected to fill.
  paint_rect(photo, 0, 0, 400, 30, kHairBlue);
  RetouchFace collapsed = face_at(20, 60, 120);
  collapsed.keypoints = std::array<FacePoint, 5>{};
  collapsed.keypoints->fill(FacePoint{80, 120});  // five points on one spot: no alignment exists
  LogCapture log;
  InferenceNeeds needs = only(&InferenceNeeds::hair_parsing);
  needs.face_parsing = true;
  // The collapsed face comes first, so its failure happens ahead of a good face in the list.
  // Results must stay at their own index, and the failure must not end the work on the second
  // face.
  const RetouchInferenceCache cache =
      build_inference_cache(loaded_retouch_models(), photo, {collapsed, face_at(220, 60, 120)}, needs);
  EXPECT_FALSE(cache.faces.at(0).parsing);
  EXPECT_FALSE(cache.faces.at(0).hair_parsing);
  // The face parse and the hair parse each report the failed alignment under their own name, one
  // line each.
  EXPECT_EQ(log.lines_containing("人脸 1 解析失败: 无法计算仿射变换：源点退化").size(), 1u);
  EXPECT_EQ(log.lines_containing("人脸 1 头发解析失败: 无法计算仿射变换：源点退化").size(), 1u);
  EXPECT_TRUE(cache.faces.at(1).parsing);
  EXPECT_TRUE(cache.faces.at(1).hair_parsing);
}

// Finding nothing is kept apart from failing: the slots stay empty as they would after an error,
// but the log has a warning for the face parse, a plain notice for the hair, and no failure line.
TEST_F(InferenceCacheTest, ACropWithNoKeptLabelStoresNoParse) {
  // Black everywhere: the stand-in labels background (0) only, which neither pass keeps.
  LogCapture log;
  InferenceNeeds needs = only(&InferenceNeeds::hair_parsing);
  needs.face_parsing = true;
  const RetouchInferenceCache cache =
      build_inference_cache(loaded_retouch_models(), warm_photo(300, 300, {0, 0, 0}), {face_at(90, 90, 120)}, needs);
  EXPECT_FALSE(cache.faces.at(0).parsing);
  EXPECT_FALSE(cache.faces.at(0).hair_parsing);
  const std::vector<std::string> none = log.lines_containing("人脸 1 解析无结果");
  // A fatal assertion, because the next line reads none[0].
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].starts_with("[WARN]")) << none[0];
  EXPECT_EQ(log.lines_containing("人脸 1 无头发区域").size(), 1u);
  EXPECT_TRUE(log.lines_containing("失败").empty());
}

TEST_F(InferenceCacheTest, AFaceCropClippedAtTheEdgeHasAFlawCropOfTheClippedSize) {
  const Rgb8Image photo = warm_photo(300, 200);
  const RetouchFace face = face_at(-20, 120, 100);  // square of 160 about (30, 170)
  // The square runs from x = -50 to 110 and from y = 90 to 250. Cut to the 300 by 200 photo, that
  // leaves x 0 to 110 and y 90 to 200, so 110 by 110 pixels starting at (0, 90).
  EXPECT_EQ(face_crop_rect(face.box, 300, 200), (FaceCropRect{0, 90, 110, 110}));
  const auto cache = session_face_precompute(photo, face);
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->roi_rgb.width, 110u);
  EXPECT_EQ(cache->roi_rgb.height, 110u);
  EXPECT_EQ(cache->roi_x0, 0u);
  EXPECT_EQ(cache->roi_y0, 90u);
  ASSERT_TRUE(cache->roi_flaw_removed);
  // The flaw-removed crop replaces the plain one pixel for pixel, so it must have the clipped size
  // and not the full 160.
  EXPECT_EQ(cache->roi_flaw_removed->width, 110u);
  EXPECT_EQ(cache->roi_flaw_removed->height, 110u);
  // This square covers x 385 to 465 and y 285 to 365; nothing of it is left after the cut, and
  // there is no cache to return.
  EXPECT_FALSE(session_face_precompute(photo, face_at(400, 300, 50)));  // wholly outside
}

TEST_F(InferenceCacheTest, BothEyesClosedGiveInvalidAllZeroEyeRecords) {
  // Without red the stand-in face mesh collapses both eyes.
  const auto cache = session_face_precompute(warm_photo(300, 300, {0, 150, 150}), face_at(80, 80, 140));
  ASSERT_TRUE(cache);
  // Closed eyes still give records. An empty slot would mean that the eyes were not examined,
  // whereas valid = false with zero masks says that they were and that nothing may be retouched.
  ASSERT_TRUE(cache->first_eye && cache->second_eye && cache->face_mesh_points);
  for (const EyeRegionMasks* eye : {&*cache->first_eye, &*cache->second_eye}) {
    EXPECT_FALSE(eye->valid);
    for (const bridge::Array2F32* mask : {&eye->white_mask, &eye->iris_mask, &eye->eye_mask}) {
      EXPECT_TRUE(std::all_of(mask->values.begin(), mask->values.end(), [](float v) { return v == 0.0f; }));
    }
  }
  // With red they open.
  const auto open = session_face_precompute(warm_photo(300, 300), face_at(80, 80, 140));
  ASSERT_TRUE(open && open->first_eye);
  EXPECT_TRUE(open->first_eye->valid);
}

// Compares results bit for bit, floats included. The optional parts are dereferenced without a
// test, so the caller must first make sure that they are filled; the one test using this does so
// for the first cache.
void expect_same_caches(const RetouchInferenceCache& a, const RetouchInferenceCache& b) {
  EXPECT_EQ(a.faces, b.faces);
  EXPECT_EQ(a.body_flaw_removed->pixels, b.body_flaw_removed->pixels);
  EXPECT_EQ(a.body_pose, b.body_pose);
  EXPECT_EQ(a.fbbr_precompute, b.fbbr_precompute);
  EXPECT_EQ(a.skin_seg, b.skin_seg);
  EXPECT_EQ(a.large_face, b.large_face);
  // Guards the indexing in the loop below. In a helper a fatal assertion leaves the helper only;
  // the calling test runs on.
  ASSERT_EQ(a.face_caches.size(), b.face_caches.size());
  for (std::size_t i = 0; i < a.face_caches.size(); ++i) {
    const FaceCache& x = *a.face_caches[i];
    const FaceCache& y = *b.face_caches[i];
    EXPECT_EQ(x.roi_rgb.pixels, y.roi_rgb.pixels);
    EXPECT_EQ(x.roi_flaw_removed->pixels, y.roi_flaw_removed->pixels);
    EXPECT_EQ(x.face_mesh_points, y.face_mesh_points);
    EXPECT_EQ(x.first_eye->eye_mask.values, y.first_eye->eye_mask.values);
    EXPECT_EQ(x.second_eye->white_mask.values, y.second_eye->white_mask.values);
  }
}

// Work split over threads must not change a result, not even in the last bit, or the cache would
// depend on the machine. The test first checks that the eight-thread cache is full, so the
// comparison covers real data in every slot it reads.
TEST_F(InferenceCacheTest, TwoFacesAndAStandingPersonFillEverySlotAlikeOnOneAndEightThreads) {
  Rgb8Image photo = warm_photo(480, 640);
  paint_rect(photo, 120, 10, 400, 55, kHairBlue);  // hair above both faces
  const std::vector<RetouchFace> faces = {face_at(120, 60, 110), face_at(280, 70, 100)};
  const auto build = [&](int threads) {
    // Parallel loops started inside execute run in this arena and are held to its number of
    // threads, the calling one included.
    tbb::task_arena arena(threads);
    return arena.execute([&] { return build_session_inference_cache(loaded_retouch_models(), photo, faces); });
  };
  const RetouchInferenceCache cache = build(8);
  ASSERT_TRUE(cache.skin_seg && cache.body_pose && cache.fbbr_precompute && cache.body_flaw_removed);
  // Two values for each cell of a 256 by 256 grid, 131072 floats, whatever the size of the photo.
  EXPECT_EQ(cache.fbbr_precompute->flow.size(), 256u * 256u * 2u);
  ASSERT_EQ(cache.faces.size(), 2u);
  ASSERT_EQ(cache.face_caches.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Adds the face index to the message of a failing check in the loop body.
    SCOPED_TRACE(i);
    EXPECT_TRUE(cache.faces[i].landmarks);
    EXPECT_TRUE(cache.faces[i].parsing);
    EXPECT_TRUE(cache.faces[i].hair_parsing);
    ASSERT_TRUE(cache.face_caches[i]);
    EXPECT_TRUE(cache.face_caches[i]->roi_flaw_removed);
    EXPECT_TRUE(cache.face_caches[i]->first_eye && cache.face_caches[i]->second_eye);
    EXPECT_TRUE(cache.face_caches[i]->face_mesh_points);
  }
  expect_same_caches(cache, build(1));
}

// A warm photo with a fine pattern, so that moved pixels show, and pure blue hair above both faces.
Rgb8Image textured_two_face_photo() {
  Rgb8Image photo = warm_photo(480, 640);
  for (std::size_t i = 0; i < photo.pixels.size(); ++i) {
    const std::size_t pixel = i / 3;
    // The same amount, 0 to 23, is taken from the three channels of a pixel. Pixel 481 is x = 1, y
    // = 1 and loses 7 + 3 = 10, giving (190, 110, 50). The smallest channel is 60, so the result
    // stays at 37 or more and can't wrap around.
    photo.pixels[i] = static_cast<uint8_t>(photo.pixels[i] - (pixel % 480 * 7 + pixel / 480 * 3) % 24);
  }
  // Painted after the pattern, which would otherwise darken the blue, so the hair colour stays
  // pure.
  paint_rect(photo, 120, 10, 400, 55, kHairBlue);
  return photo;
}

// Whether the pixel lies in some face or hair field's region or the body flow moves it.
bool warp_may_move(const PipelineContext& context, uint32_t x, uint32_t y) {
  auto inside = [&](const DisplacementField& f) {
    // Positions and sizes are compared as signed 64-bit numbers, so a field that starts left of or
    // above the photo is handled as well. The far edges are exclusive.
    return int64_t{x} >= f.x0 && int64_t{y} >= f.y0 && int64_t{x} < f.x0 + static_cast<int64_t>(f.width) &&
           int64_t{y} < f.y0 + static_cast<int64_t>(f.height);
  };
  for (const auto* fields : {&context.face_fields, &context.hair_fields})
    for (const DisplacementField& f : *fields)
      if (inside(f)) return true;
  // The body flow is stored as one grid with two components per pixel, so it is asked by value and
  // not by region. Components of up to 1e-3 count as still.
  if (!context.body_flow) return false;
  const std::size_t k = (std::size_t{y} * context.body_flow->width + x) * 2;
  return std::abs(context.body_flow->values[k]) > 1e-3f || std::abs(context.body_flow->values[k + 1]) > 1e-3f;
}

// An image whose first channel holds each pixel's row: a row remap that leaves a pixel in place keeps it.
WorkingRgb row_numbers(uint32_t width, uint32_t height) {
  // The other two channels stay zero. Row numbers of a photo this size are exact as floats, so a
  // pixel left in place can be recognised by equality.
  WorkingRgb image{std::vector<float>(std::size_t{width} * height * 3, 0.0f), width, height};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) image.data[(std::size_t{y} * width + x) * 3] = static_cast<float>(y);
  return image;
}

// Which of the neck and length warps take each pixel from elsewhere, however little, one bit per warp.
constexpr uint8_t kNeckMoves = 1;
// Shared by the waist and the upper body warp, so three bits are enough and a pixel's mask lies
// between 0 and 7.
constexpr uint8_t kTorsoMoves = 2;
constexpr uint8_t kLegsMove = 4;

// Builds the expected area of change independently of the warp stage. The context's inference
// cache must hold a body pose, which is dereferenced without a test.
std::vector<uint8_t> neck_and_length_movers(const PipelineContext& context, const RetouchParams& params,
                                            uint32_t width, uint32_t height) {
  std::vector<uint8_t> moved(std::size_t{width} * height, 0);
  const BodyPose& pose = *context.inference_cache.body_pose;
  const HeadSpan head = measure_head_span(context.inference_cache.faces, width, height, pose);
  // The neck warp has a displacement field to read, so its movement is taken from there: a nonzero
  // component sets the bit. Without a field no pixel gets it.
  if (const auto neck = build_neck_field(width, height, pose, head, params.neck_length_adjust)) {
    for (std::size_t k = 0; k < moved.size(); ++k)
      if (neck->values[k * 2] != 0.0f || neck->values[k * 2 + 1] != 0.0f) moved[k] |= kNeckMoves;
  }
  // Each warp is run alone on a fresh row image and not on the output of the one before. That is
  // enough: a pixel that none of them moves keeps its value in any chain of them, so a change
  // there would be an error.
  const std::pair<WorkingRgb, uint8_t> remaps[] = {
      {waist_length_warp(row_numbers(width, height), &pose, params.waist_length_adjust), kTorsoMoves},
      {upper_body_length_warp(row_numbers(width, height), &pose, params.upper_body_length_adjust), kTorsoMoves},
      {long_legs_warp(row_numbers(width, height), &pose, params.long_legs), kLegsMove}};
  for (const auto& [remapped, bit] : remaps)
    for (std::size_t k = 0; k < moved.size(); ++k)
      if (remapped.data[k * 3] != static_cast<float>(k / width)) moved[k] |= bit;
  return moved;
}

// Three runs on one context. The first builds the face, hair and body fields, the second adds neck
// and length values that must leave those fields alone, and the third repeats the second and must
// give identical data.
TEST_F(InferenceCacheTest, WarpStageMovesOnlyTheAffectedRegionsAndReusesItsFields) {
  const Rgb8Image photo = textured_two_face_photo();
  const std::vector<RetouchFace> faces = {face_at(120, 60, 110), face_at(280, 70, 100)};
  RetouchInferenceCache cache = build_session_inference_cache(loaded_retouch_models(), photo, faces);
  ASSERT_TRUE(cache.body_pose && cache.fbbr_precompute);
  // The cache is moved into the context here; from now on it is read through
  // context.inference_cache.
  PipelineContext context = make_pipeline_context(working_rgb_from_rgb8(photo), std::move(cache), false);
  RetouchParams params;
  params.head_shrink_adjust = 0.6f;
  params.hair_crown_adjust = 0.8f;
  params.ai_body_reshaping = 0.7f;
  params.waist_slimming = 0.6f;
  const auto first = run_warp_stage(context, context.base_image, params);
  ASSERT_TRUE(first);
  // The test records the values after each run itself. The later runs, which log that they use
  // cached fields, are to find the values of the run before them here.
  context.prev_params = params;
  EXPECT_FALSE(context.face_fields.empty());
  EXPECT_FALSE(context.hair_fields.empty());
  ASSERT_TRUE(context.body_flow);
  const Rgb8Image out = *working_rgb_to_rgb8(*first);
  std::size_t moved = 0;
  for (uint32_t y = 0; y < photo.height; ++y)
    for (uint32_t x = 0; x < photo.width; ++x) {
      const std::size_t k = (std::size_t{y} * photo.width + x) * 3;
      bool changed = false;
      // The photo has been through float working space and back, so a difference of one level is
      // put down to rounding. The casts to int keep the subtraction signed.
      for (std::size_t c = 0; c < 3; ++c) changed = changed || std::abs(int{out.pixels[k + c]} - int{photo.pixels[k + c]}) > 1;
      if (!changed) continue;
      ++moved;
      // The check goes one way: a changed pixel must lie where a field or the flow allows it, but
      // a pixel inside such an area need not change.
      ASSERT_TRUE(warp_may_move(context, x, y)) << x << "," << y;
    }
  // Without this the loop above would also pass if the stage had moved nothing.
  EXPECT_GT(moved, 100u);

  // The neck and length values on top: the fields stay, and the picture changes only where those warps move.
  const auto face_fields = context.face_fields;
  // Copies, like the ones beside it, because the context may be altered by the next runs; they are
  // compared at the end of the test.
  const auto hair_fields = context.hair_fields;
  const auto body_flow = context.body_flow;
  RetouchParams lengths = params;
  lengths.neck_length_adjust = 0.8f;
  lengths.waist_length_adjust = 0.5f;
  lengths.upper_body_length_adjust = 0.5f;
  lengths.long_legs = 0.6f;
  // Uses the same pose and faces as the stage and the new slider values, so it marks where the
  // second run may differ from the first.
  const std::vector<uint8_t> movers = neck_and_length_movers(context, lengths, photo.width, photo.height);
  LogCapture lengths_log;
  const auto lengthened = run_warp_stage(context, context.base_image, lengths);
  ASSERT_TRUE(lengthened);
  context.prev_params = lengths;
  // Three lines say that a field was reused, and the other four that a new warp really ran.
  for (const char* step : {"[Warp] 脸位移场: 使用缓存", "[Warp] 发际线/发量位移场: 使用缓存", "[Warp] 身体流场: 使用缓存",
                           "[Warp] 脖子长度(", "[Warp] 腰部长度(", "[Warp] 上身长度(", "[Warp] 长腿("})
    EXPECT_TRUE(contains(lengths_log, step)) << step;
  // One counter for each possible mask. A pixel moved by both neck and torso counts under 1 + 2 =
  // 3.
  std::size_t changed_by[8] = {};
  for (std::size_t k = 0; k < movers.size(); ++k) {
    const bool changed = std::abs(lengthened->data[k * 3] - first->data[k * 3]) > 1e-6f ||
                         std::abs(lengthened->data[k * 3 + 1] - first->data[k * 3 + 1]) > 1e-6f ||
                         std::abs(lengthened->data[k * 3 + 2] - first->data[k * 3 + 2]) > 1e-6f;
    if (!changed) continue;
    // A pixel that differs from the first run but has mask 0 was changed by something other than
    // the four new sliders.
    ASSERT_NE(movers[k], 0) << k % photo.width << "," << k / photo.width;
    ++changed_by[movers[k]];
  }
  // Looks at counters 1, 2 and 4, pixels that a single bit accounts for, so one strong warp can't
  // hide another that does nothing.
  for (const uint8_t only : {kNeckMoves, kTorsoMoves, kLegsMove}) EXPECT_GT(changed_by[only], 100u) << int{only};
  // 480 * 50 = 24000 pixels have to lie outside the four warps; if the masks covered the whole
  // photo, the check on changed pixels could never fail.
  EXPECT_GT(std::count(movers.begin(), movers.end(), 0), std::ptrdiff_t{photo.width} * 50) << "room left to check";

  LogCapture log;
  const auto second = run_warp_stage(context, context.base_image, lengths);
  ASSERT_TRUE(second);
  // The data must match exactly, and the fields must still equal the copies taken after the first
  // run, so two later runs neither rebuilt them differently nor altered them.
  EXPECT_EQ(second->data, lengthened->data);
  EXPECT_TRUE(contains(log, "[Warp] 脸位移场: 使用缓存"));
  EXPECT_TRUE(contains(log, "[Warp] 发际线/发量位移场: 使用缓存"));
  EXPECT_TRUE(contains(log, "[Warp] 身体流场: 使用缓存"));
  EXPECT_EQ(context.face_fields, face_fields);
  EXPECT_EQ(context.hair_fields, hair_fields);
  EXPECT_EQ(context.body_flow, body_flow);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// The waist slider's flow as the warp stage builds it for the cache.
std::optional<DenseFlow> waist_flow_of(RetouchInferenceCache cache, const Rgb8Image& photo,
                                       std::optional<FloatGrid>& protect) {
  // The cache was passed by value, so it can be moved on while the caller keeps its own to work
  // out the expected flow.
  PipelineContext context = make_pipeline_context(working_rgb_from_rgb8(photo), std::move(cache), false);
  RetouchParams params;
  params.waist_slimming = 0.6f;
  // A non-fatal check, since the fatal kind can't be used in a function that returns a value.
  EXPECT_TRUE(run_warp_stage(context, context.base_image, params));
  // Handed back so that the expected flow is computed with the same protection mask as the stage's
  // context holds. It may be empty.
  protect = context.protect_mask;
  return context.body_flow;
}

// One face: the flow of the whole photo's pose, as it always was. Two faces: a pose per person from the crop
// below each face, and the flow merged from theirs.
TEST_F(InferenceCacheTest, OneFaceKeepsTheWholePhotosPoseAndSeveralFacesTakeOnePosePerPerson) {
  const Rgb8Image photo = textured_two_face_photo();
  // The same 0.6 as in waist_flow_of, with the other values at zero, so both sides describe one
  // slider.
  const BodySlimming waist{0, 0, 0.6f, 0};
  // Overwritten by each call of waist_flow_of, so every expected flow has to be computed before
  // the next call.
  std::optional<FloatGrid> protect;

  const RetouchInferenceCache one = build_session_inference_cache(loaded_retouch_models(), photo, {face_at(120, 60, 110)});
  ASSERT_TRUE(one.body_pose);
  // A single face takes the direct path: the person list stays empty and there is no notice, and
  // the flow comes from the pose of the whole photo.
  EXPECT_TRUE(one.persons.empty());
  EXPECT_EQ(one.body_notice, "");
  const auto alone = waist_flow_of(one, photo, protect);
  ASSERT_TRUE(alone);
  // Exact equality: for one face the stage must add nothing to what the direct function gives for
  // this pose.
  EXPECT_EQ(*alone, gpu_extra_body_flow(*one.body_pose, photo.width, photo.height, waist, protect ? &*protect : nullptr));

  const RetouchInferenceCache two =
      build_session_inference_cache(loaded_retouch_models(), photo, {face_at(120, 60, 110), face_at(280, 70, 100)});
  // On failure the notice is printed with the count. The assertion is fatal because the next lines
  // index the list.
  ASSERT_EQ(two.persons.size(), 2u) << two.body_notice;
  // Different poses show that each person was examined on their own and that one pose wasn't used
  // for both.
  EXPECT_NE(two.persons[0].pose, two.persons[1].pose);
  EXPECT_TRUE(two.persons[0].fbbr && two.persons[1].fbbr);
  const auto merged = waist_flow_of(two, photo, protect);
  ASSERT_TRUE(merged);
  // The merged flow is compared with a direct call on the same two persons, with the mask that the
  // second run left in protect.
  EXPECT_EQ(*merged, *group_body_flow(two.persons, photo.width, photo.height, waist, protect ? &*protect : nullptr, 0.0f));
}

}  // namespace
}  // namespace engine::testing
