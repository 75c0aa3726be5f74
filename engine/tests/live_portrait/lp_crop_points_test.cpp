// Crop points of a face: the face key, refinement with the contract landmark model and its fall-backs,
// and the process-wide cache (hits, file touch, image size, eviction after 48).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "live_portrait/lp_runners.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "bridge/function_ids.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "optimal_group_photo/lp_landmark_warmup.h"
#include "optimal_group_photo/preview_base.h"
#include "support/bridge_call.h"
#include "image/jpeg/jpeg_encode.h"
#include "support/recording_port.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// size_t{side} widens before multiplying, so large sides do not overflow 32 bits.
Rgb8Image lp_grey_image(uint32_t side) { return Rgb8Image{side, side, std::vector<uint8_t>(size_t{side} * side * 3, 128)}; }

TEST(LpFaceKey, FiveNumbersThenLandmarkGroupsThen106Groups) {
  DetectedFace face;
  face.box = {10, 20, 30, 40};
  face.score = 0.98765f;
  // Box values carry one decimal and the score three, so 0.98765 becomes 0.988 and tiny
  // differences in detection share a key.
  EXPECT_EQ(lp_landmark_cache_key(face), "10.0,20.0,30.0,40.0,0.988");
  // 9.25 is exact in binary and lies halfway; it rounds to the even digit and prints as 9.2.
  face.landmarks = bridge::FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9.25f, 10}, std::nullopt};
  EXPECT_EQ(lp_landmark_cache_key(face), "10.0,20.0,30.0,40.0,0.988|1.0,2.0|3.0,4.0|5.0,6.0|7.0,8.0|9.2,10.0");
  // The 106-point values follow the last landmark group after a comma, not after a bar, so they
  // read as part of that group.
  face.landmarks->points = std::vector<FacePoint>{{1.5f, 2.5f}, {3, 4}};
  EXPECT_EQ(lp_landmark_cache_key(face),
            "10.0,20.0,30.0,40.0,0.988|1.0,2.0|3.0,4.0|5.0,6.0|7.0,8.0|9.2,10.0,1.5,2.5,3.0,4.0");
  EXPECT_EQ(lp_file_stamp_text(FileKey{52311, 1700000000}), "(52311, 1700000000)");
}

class LpCropPointsTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    // The cache belongs to the process, so entries from an earlier test would spoil the size
    // checks.
    clear_lp_landmark_cache();
    photo = folder.path() / "photo.jpg";
    // Only the file's size and time matter here, as the pixels are passed in separately. The 14
    // bytes come back in the cache key as "(14, ".
    std::ofstream(photo) << "stand-in bytes";
  }
  void load_pack(const std::string& folder_name) {
    // The id is loaded through the path of stitching.onnx; the other parts, the landmark model
    // among them, are looked for in the same folder.
    ASSERT_TRUE(load_model_by_id("live_portrait", test_model(folder_name + "/stitching.onnx"), ""));
  }
  // The pack with the 405-value landmark variant as its landmark model.
  void load_pack_with_short_landmark() {
    const fs::path pack = folder.path() / "pack";
    fs::create_directories(pack);
    // copy_file fails if the target exists, so the part list must not contain landmark.onnx, which
    // is copied last from the variants.
    for (std::string_view part : kLivePortraitPartFiles) {
      fs::copy_file(test_model(fmt::format("live_portrait/{}", part)), pack / part);
    }
    fs::copy_file(test_model("live_portrait_variants/landmark_405.onnx"), pack / "landmark.onnx");
    ASSERT_TRUE(load_model_by_id("live_portrait", (pack / "stitching.onnx").string(), ""));
  }

  TempFolder folder;
  fs::path photo;
  DetectedFace face = lp_drawn_face();
  Rgb8Image image = lp_grey_image(400);
};

TEST_F(LpCropPointsTest, TheFallBacksKeepThe106LandmarksAndSayWhy) {
  struct Case {
    std::string_view pack;  // "" none, "short" the 405-value model
    std::string_view line;
  };
  // Three ways to end up without refined points: no pack loaded, a pack without a landmark model,
  // and a model whose output is too short, since 405 values are one less than the 406 needed for
  // 203 points.
  for (const Case c : {Case{"", "[ogp][lp_landmark] 表情编辑 裁切点数=106 (LivePortrait 未加载)"},
                       Case{"live_portrait_no_landmark", "[ogp][lp_landmark] 表情编辑 裁切点数=106 (模型目录无 landmark.onnx)"},
                       Case{"short", "[ogp][lp_landmark] 表情编辑 精修失败 infer_ms="}}) {
    // Drops the pack of the previous row; otherwise a later row could run with the wrong model.
    reset_model_runtime();
    if (c.pack == "short") {
      load_pack_with_short_landmark();
    } else if (!c.pack.empty()) {
      load_pack(std::string(c.pack));
    }
    // Capture starts after loading, so the counts below cover only the lines of this one call.
    LogCapture log;
    const auto points = lp_landmark_crop_points(face, "表情编辑", image);
    ASSERT_TRUE(points) << points.error().text();
    // Falling back is no error: the call succeeds, points_203 stays empty and crop_points() hands
    // out the 106 detected landmarks.
    EXPECT_FALSE(points->points_203) << c.pack;
    EXPECT_EQ(points->points_106, *face.landmarks->points);
    EXPECT_EQ(points->crop_points().size(), 106u);
    EXPECT_EQ(log.lines_containing(c.line).size(), 1u) << c.pack;
    if (c.pack == "short") {
      EXPECT_EQ(log.lines_containing("landmark.onnx 无有效输出（期望 ≥406 维）").size(), 2u);  // the run, the fall-back
    }
  }
}

TEST_F(LpCropPointsTest, TheLandmarkModelRefinesToTheLayoutInImagePixels) {
  load_pack("live_portrait");
  LogCapture log;
  const auto points = lp_landmark_crop_points(face, "预热", image);
  ASSERT_TRUE(points) << points.error().text();
  ASSERT_TRUE(points->points_203);
  ASSERT_EQ(points->points_203->size(), 203u);
  // Grey 128: the layout moved by 0.1 · (128/255 − 0.5) of the 224 crop, which spans 1.5 × the face.
  const auto& p = *points->points_203;
  // The shift is about 0.1 * 0.002 * 224 = 0.04 crop pixels, far too little to disturb the order
  // of the points, so comparing positions is enough to show that the layout came through.
  EXPECT_LT(p[0].x, p[12].x);   // first eye's corners left to right on the upright face
  EXPECT_LT(p[6].y, p[18].y);   // upper lid above the lower
  EXPECT_LT(p[12].x, p[24].x);  // the eyes side by side
  EXPECT_GT(p[48].y, p[0].y);   // mouth below the eyes
  EXPECT_EQ(log.lines_containing("[ogp][lp_landmark] 预热 精修成功").size(), 1u);
  EXPECT_EQ(log.lines_containing("[ogp][lp_landmark] 预热 106→203 裁切框差异").size(), 1u);
}

TEST_F(LpCropPointsTest, TheCacheHitsUntilTheFileOrSizeChangesAndEvictsAfter48) {
  const std::string path = photo.string();
  // This test loads no pack itself, yet the result is stored all the same: the cache keeps what
  // the call returned, refined or not.
  ASSERT_TRUE(cached_lp_landmarks(path, face, image, "表情编辑"));
  EXPECT_EQ(lp_landmark_cache().lock()->size(), 1u);
  const std::string key = lp_crop_points_cache_key(path, face, image);
  EXPECT_TRUE(key.starts_with(path + "|(14, "));
  EXPECT_TRUE(key.ends_with("|400x400"));
  ASSERT_TRUE(cached_lp_landmarks(path, face, image, "表情编辑"));
  EXPECT_EQ(lp_landmark_cache().lock()->size(), 1u);  // a hit

  ASSERT_TRUE(cached_lp_landmarks(path, face, lp_grey_image(500), "表情编辑"));
  EXPECT_EQ(lp_landmark_cache().lock()->size(), 2u);  // another image size, another entry
  // Moving the time by hand makes the stamp differ at once, without waiting for the clock. The old
  // entry is not removed, it just no longer matches.
  fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(5));
  EXPECT_NE(lp_crop_points_cache_key(path, face, image), key);
  ASSERT_TRUE(cached_lp_landmarks(path, face, image, "表情编辑"));
  EXPECT_EQ(lp_landmark_cache().lock()->size(), 3u);

  const std::string touched = lp_crop_points_cache_key(path, face, image);
  // With the 3 entries already there, 47 more make 50, so the two oldest go and 48 remain, the
  // touched one now being the oldest.
  for (int other = 0; other < 47; ++other) lp_landmark_cache().lock()->put(fmt::format("other {}", other), {});
  EXPECT_TRUE(lp_landmark_cache().lock()->contains(touched));
  // One more entry pushes it out. The contains() call just before did not renew it, so looking
  // does not count as use.
  lp_landmark_cache().lock()->put("one more", {});
  EXPECT_FALSE(lp_landmark_cache().lock()->contains(touched));
  EXPECT_EQ(lp_landmark_cache().lock()->size(), kLpLandmarkCacheCapacity);
}

// A 6400 × 400 JPEG: its preview is half as large, so the face moves onto it at half scale.
TEST_F(LpCropPointsTest, WarmingFillsThePreviewEntryForATargetAndTheFullOneForADonor) {
  using bridge::FunctionId;
  RecordingPort::instance().install();
  // Preview bases are cached too, so an old one must not answer for this photo.
  clear_preview_base_cache();
  load_pack("live_portrait");
  const std::string path = (folder.path() / "wide.jpg").string();
  {
    const auto jpeg = encode_jpeg_turbo(Rgb8Image{6400, 400, std::vector<uint8_t>(6400 * 400 * 3, 130)}, 0, 80);
    ASSERT_TRUE(jpeg);
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the bridge reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()),
                                                static_cast<std::streamsize>(jpeg->size()));
  }
  // The last argument picks the form that is warmed: true the preview of a target, false the
  // full-size photo of a donor.
  EXPECT_EQ(result_of<std::string>(call(FunctionId::optimal_group_photo_warm_lp_landmarks, path, face, true)), "ok");
  // Loading the same base again gives the moved face and the preview size, the two things the key
  // of the warmed entry was made from.
  const auto base = load_preview_face_base(path, face);
  ASSERT_TRUE(base) << base.error().text();
  EXPECT_EQ(base->image.width, 3200u);
  EXPECT_FLOAT_EQ(base->face.box.x, face.box.x / 2);  // moved onto the preview, not left at full scale
  EXPECT_TRUE(lp_landmark_cache().lock()->contains(lp_crop_points_cache_key(path, base->face, base->image)));

  EXPECT_EQ(result_of<std::string>(call(FunctionId::optimal_group_photo_warm_lp_landmarks, path, face, false)), "ok");
  // The key uses only the width and height of the image, so no pixels are needed to look the
  // full-size entry up.
  const Rgb8Image full{6400, 400, {}};
  EXPECT_TRUE(lp_landmark_cache().lock()->contains(lp_crop_points_cache_key(path, face, full)));

  const std::string missing = (folder.path() / "none.jpg").string();
  const auto reply = call(FunctionId::optimal_group_photo_warm_lp_landmarks, missing, face, true);
  EXPECT_NE(text_of(reply).find("图像不存在: " + missing), std::string::npos) << text_of(reply);
}

}  // namespace
}  // namespace engine::testing
