// The expression edit from the bridge on the contract models: the neutral shortcut without the pack, the
// crop-factor rule, the output cache (a repeat runs no model, even once the pack is gone), a slider or
// sharpen change that reuses the motion and appearance of the face's crop, and the cache's key and size.
// The caches are process-wide: each test runs in a process of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "bridge/function_ids.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "live_portrait/lp_feature_caches.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/expression_edit.h"
#include "optimal_group_photo/preview_base.h"
#include "support/bridge_call.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using bridge::FunctionId;

constexpr float kExprNan = std::numeric_limits<float>::quiet_NaN();

class ExpressionEditTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    RecordingPort::instance().install();
    clear_preview_base_cache();
    clear_lp_landmark_cache();
    clear_expr_edit_output_cache();
    photo = (folder.path() / "group.jpg").string();
    const auto jpeg = encode_jpeg_turbo(lp_face_photo(800, 600, 400, 300, 1.5f), 0, 95);
    ASSERT_TRUE(jpeg);
    std::ofstream(photo, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
  }
  void load_pack(std::string_view folder_name = "live_portrait") {
    ASSERT_TRUE(load_model_by_id("live_portrait", test_model(fmt::format("{}/stitching.onnx", folder_name)), ""));
  }
  // Swaps a sub-model of the loaded pack for one that fails when it runs.
  void break_part(LivePortraitPart part) {
    auto pack = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
    ASSERT_TRUE(pack);
    auto broken = create_model_session("live_portrait", test_model("live_portrait_variants/motion_extractor_six.onnx"));
    ASSERT_TRUE(broken);
    replace_session(*pack->part(part), std::move(*broken));
  }
  Bytes edited(const ExpressionControls& controls, float amount = 0.2f) {
    return call(FunctionId::optimal_group_photo_expression_edit_crop_preview, photo, face, controls, amount);
  }
  Bytes source(float crop_factor) {
    return call(FunctionId::optimal_group_photo_expression_edit_source_crop_preview, photo, face, crop_factor);
  }
  static ExpressionControls smiling(float smile) {
    ExpressionControls c;
    c.smile = smile;
    c.crop_factor = 2.0f;
    return c;
  }

  TempFolder folder;
  std::string photo;
  DetectedFace face = lp_drawn_face(400, 300, 1.5f);
};

Rgb8Image decoded_reply(const Bytes& reply) {
  const auto bytes = result_of<std::vector<uint8_t>>(reply);
  auto image = decode_jpeg_turbo_rgb8(bytes);
  if (!image) throw std::runtime_error(image.error().text());
  return std::move(*image);
}

TEST_F(ExpressionEditTest, NeutralSlidersNeedNoPackAndASmileDoes) {
  ExpressionControls neutral;
  neutral.crop_factor = 2.0f;
  neutral.smile = -0.0f;
  const Bytes from_edit = edited(neutral);
  EXPECT_EQ(result_of<std::vector<uint8_t>>(from_edit), result_of<std::vector<uint8_t>>(source(2.0f)));
  const Bytes refused = edited(smiling(1));
  EXPECT_NE(text_of(refused).find("LivePortrait 未加载"), std::string::npos) << text_of(refused);
}

TEST_F(ExpressionEditTest, TheCropFactorIsClampedAndNotANumberIsTheDefault) {
  struct Case {
    float given;
    float used;
  };
  for (const Case c : {Case{kExprNan, 2.3f}, Case{1.0f, 1.5f}, Case{3.0f, 2.8f}, Case{5.0f, 2.8f}}) {
    EXPECT_EQ(result_of<std::vector<uint8_t>>(source(c.given)), result_of<std::vector<uint8_t>>(source(c.used)))
        << c.given;
  }
  EXPECT_LT(decoded_reply(source(1.5f)).width, decoded_reply(source(2.8f)).width);
}

TEST_F(ExpressionEditTest, SlidersReuseTheCropsModelsAndARepeatRunsNothing) {
  load_pack();
  LogCapture log;
  const Rgb8Image unedited = decoded_reply(source(2.0f));
  const Rgb8Image smile = decoded_reply(edited(smiling(1)));
  EXPECT_EQ(smile.width, unedited.width);  // the same rectangle of the same face
  EXPECT_EQ(smile.height, unedited.height);
  EXPECT_NE(smile.pixels, unedited.pixels);  // the contract generator shows the changed keypoints
  EXPECT_EQ(lp_motion_cache().lock()->size(), 1u);
  EXPECT_EQ(lp_appearance_cache().lock()->size(), 1u);

  // Motion and appearance come from their caches now: the failing stand-ins never run for this crop, while
  // another crop factor (another crop) needs them and fails.
  break_part(LivePortraitPart::motion_extractor);
  break_part(LivePortraitPart::appearance_feature_extractor);
  ExpressionControls other_crop = smiling(1);
  other_crop.crop_factor = 2.5f;
  EXPECT_EQ(edited(other_crop).at(0), 1);
  const Rgb8Image wider = decoded_reply(edited(smiling(2)));
  EXPECT_NE(wider.pixels, smile.pixels);
  const Bytes sharper = edited(smiling(2), 0.3f);
  EXPECT_EQ(sharper.at(0), 0) << text_of(sharper);
  EXPECT_EQ(log.lines_containing("[ogp_perf] expression_edit total_ms=").size(), 3u);
  EXPECT_TRUE(log.lines_containing("[ogp] expr_edit_output cache hit").empty());

  // The same request again: the output cache answers, with no model and even without the pack.
  break_part(LivePortraitPart::generator);
  break_part(LivePortraitPart::stitching);
  EXPECT_EQ(edited(smiling(3)).at(0), 1);  // a new value needs them
  remove_loaded_model("live_portrait");
  EXPECT_EQ(result_of<std::vector<uint8_t>>(edited(smiling(2), 0.3f)), result_of<std::vector<uint8_t>>(sharper));
  EXPECT_EQ(log.lines_containing("[ogp] expr_edit_output cache hit").size(), 1u);
  EXPECT_EQ(log.lines_containing("[ogp_perf] expression_edit total_ms=").size(), 3u);
}

TEST_F(ExpressionEditTest, AHitSharesTheCachedResultAndThePasteLeavesTheRestOfThePhoto) {
  load_pack();
  const auto base = load_expression_edit_base(photo, face);
  ASSERT_TRUE(base) << base.error().text();
  const auto first = expression_edit_face(photo, base->face, base->image, base->crop_points, 0.2f, smiling(1));
  ASSERT_TRUE(first) << first.error().text();
  const auto again = expression_edit_face(photo, base->face, base->image, base->crop_points, 0.2f, smiling(1));
  ASSERT_TRUE(again);
  EXPECT_EQ(first->get(), again->get());  // no copy of the full-size image
  const ExprEditResult& edit = **first;
  EXPECT_EQ(edit.pose_l1, 0.0f);
  ASSERT_EQ(edit.fused.width, base->image.width);
  ASSERT_EQ(edit.fused.height, base->image.height);
  EXPECT_TRUE(edit.paste_mask.covers(edit.paste_roi.width, edit.paste_roi.height));
  EXPECT_EQ(lp_changes_outside(edit.fused, base->image, edit.paste_roi), 0u);
  EXPECT_NE(edit.fused.pixels, base->image.pixels);
}

TEST_F(ExpressionEditTest, AFaceWithoutCropPointsIsCutFromIts106Landmarks) {
  load_pack("live_portrait_no_landmark");
  LogCapture log;
  const Bytes reply = edited(smiling(1));
  EXPECT_EQ(reply.at(0), 0) << text_of(reply);
  EXPECT_EQ(log.lines_containing("裁切点数=106 (模型目录无 landmark.onnx)").size(), 1u);
}

TEST_F(ExpressionEditTest, TheOutputKeyNamesPhotoFaceSizeControlsAndAmountAndEightEntriesAreKept) {
  const Rgb8Image image{640, 480, {}};
  const std::string key = expr_edit_output_key(photo, face, image, smiling(1), 0.2f);
  EXPECT_TRUE(key.starts_with(photo + "|(" + std::to_string(fs::file_size(photo)) + ", ")) << key;
  EXPECT_TRUE(key.ends_with(
      "|640x480|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|1.000|2.0000|0.2000"))
      << key;
  EXPECT_NE(key.find("|" + lp_landmark_cache_key(face) + "|"), std::string::npos);
  EXPECT_NE(expr_edit_output_key(photo, face, image, smiling(1), 0.3f), key);

  auto& cache = expr_edit_output_cache();
  const auto entry = std::make_shared<const ExprEditResult>();
  cache.lock()->put(key, entry);
  for (int other = 0; other < 7; ++other) cache.lock()->put(fmt::format("other {}", other), entry);
  EXPECT_TRUE(cache.lock()->get(key));  // refreshed: the oldest other goes first
  cache.lock()->put("one more", entry);
  EXPECT_TRUE(cache.lock()->contains(key));
  EXPECT_FALSE(cache.lock()->contains("other 0"));
  EXPECT_EQ(cache.lock()->size(), kExprEditOutputCapacity);
}

TEST_F(ExpressionEditTest, APoisonedOutputCacheIsSkippedNotAnError) {
  load_pack();
  try {
    auto guard = expr_edit_output_cache().lock();
    throw std::runtime_error("a holder failed");
  } catch (const std::runtime_error&) {
  }
  LogCapture log;
  for (int round = 0; round < 2; ++round) {
    const Bytes reply = edited(smiling(1));
    EXPECT_EQ(reply.at(0), 0) << text_of(reply);
  }
  EXPECT_EQ(log.lines_containing("[ogp_perf] expression_edit total_ms=").size(), 2u);  // nothing was kept
}

}  // namespace
}  // namespace engine::testing
