// The retouch bridge functions through engine_dispatch: the values as the engine holds them, each
// function's reply and its error texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bridge/function_ids.h"
#include "bridge/records/retouch.h"
#include "image/file_bytes.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/preview_session_support.h"
#include "portrait_retouching/orchestration/retouch_bridge_functions.h"
#include "portrait_retouching/params/clamp_retouch_params.h"
#include "support/bridge_call.h"
#include "support/jpeg_test_images.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using bridge::FunctionId;

// Every value of the run set from its position, so that a value landing in another field shows.
void number_retouch_value(float& value, int position) { value = static_cast<float>(position); }
void number_retouch_value(int32_t& value, int position) { value = position; }
// A bool cannot hold its position, so each one is simply true.
void number_retouch_value(bool& value, int) { value = true; }
// Two floats make exactly one curve point, with the position as its x.
void number_retouch_value(std::vector<float>& points, int position) { points = {static_cast<float>(position), 0.5f}; }

bridge::RetouchValueRun numbered_run() {
  bridge::RetouchValueRun run;
  // The fold over the comma operator runs from left to right, so position counts the fields from 0
  // in the order in which fields() lists them.
  bridge::apply_fields(
      [](auto&... field) {
        int position = 0;
        (number_retouch_value(field, position++), ...);
      },
      bridge::RetouchValueRun::fields(run));
  return run;
}

// The expected numbers are positions in the run. A field put in or taken out moves all the numbers
// after it.
TEST(RetouchValuesFromTheWire, EachValueReachesTheFieldOfItsName) {
  const RetouchParams params = retouch_params_from_wire(numbered_run());
  EXPECT_EQ(params.flaw_removal_degree, 0.0f);
  EXPECT_EQ(params.skin_whitening_degree, 7.0f);
  // The preset is sent as a signed number and held as an unsigned one.
  EXPECT_EQ(params.skin_preset_index, 11u);
  EXPECT_EQ(params.skin_preset_degree, 12.0f);
  EXPECT_EQ(params.teeth_whitening_degree, 13.0f);
  EXPECT_EQ(params.eye_brightening_degree, 14.0f);
  EXPECT_EQ(params.head_shrink_adjust, 48.0f);
  EXPECT_EQ(params.hairline_adjust, 73.0f);
  EXPECT_EQ(params.exposure, 76.0f);
  EXPECT_EQ(params.curve_highlight_split, 93.0f);
  // The curve lists begin at position 94; each holds the one point made from its two floats.
  EXPECT_EQ(params.curve_rgb_points, (CurvePoints{{94.0f, 0.5f}}));
  EXPECT_EQ(params.curve_luma_points, (CurvePoints{{95.0f, 0.5f}}));
  EXPECT_EQ(params.curve_blue_points, (CurvePoints{{98.0f, 0.5f}}));
  EXPECT_EQ(params.hsl_red_hue, 99.0f);
  EXPECT_EQ(params.lens_distortion, 153.0f);
  // This flag sits at position 154, between the two lens values checked around it.
  EXPECT_TRUE(params.lens_constrain_crop);
  EXPECT_EQ(params.lens_vignette, 155.0f);
  EXPECT_EQ(params.calib_blue_sat, 165.0f);
}

TEST(RetouchValuesFromTheWire, CurvesArePairedAndNegativePresetsAreNone) {
  struct CurveCase {
    std::vector<float> flat;
    CurvePoints points;
  };
  // The third case has an odd number of floats: 0.3 has no partner and is dropped, leaving one
  // point. An empty list gives no points.
  for (const CurveCase& c : {CurveCase{{}, {}}, CurveCase{{0.1f, 0.2f}, {{0.1f, 0.2f}}},
                             CurveCase{{0.1f, 0.2f, 0.3f}, {{0.1f, 0.2f}}},
                             CurveCase{{0, 0, 0.5f, 0.7f, 1, 1}, {{0, 0}, {0.5f, 0.7f}, {1, 1}}}}) {
    bridge::RetouchValueRun run;
    run.curve_green_points = c.flat;
    EXPECT_EQ(retouch_params_from_wire(run).curve_green_points, c.points) << c.flat.size() << " values";
  }
  struct PresetCase {
    int32_t sent;
    uint32_t held;
  };
  // Any negative preset becomes 0. Converted without that check, -5 would turn into 4294967291.
  // The largest signed value still passes unchanged.
  for (const PresetCase& c : {PresetCase{-5, 0}, PresetCase{INT32_MIN, 0}, PresetCase{0, 0}, PresetCase{3, 3},
                              PresetCase{INT32_MAX, 2147483647u}}) {
    bridge::RetouchValueRun run;
    run.skin_preset_index = c.sent;
    EXPECT_EQ(retouch_params_from_wire(run).skin_preset_index, c.held) << c.sent;
  }
}

// Neutral values arrive with empty curve lists; once clamped as a job holds them they start no tone block
// and the grading hands the image back bit for bit.
TEST(RetouchValuesFromTheWire, ANeutralRunGradesToItsInput) {
  RetouchParams params = retouch_params_from_wire(bridge::RetouchValueRun{});
  // Clamping has to come before the checks, since a job grades the clamped values and not the raw
  // ones.
  clamp_retouch_params(params);
  // Asserted first, so that a curve filled in by clamping is reported as such and not as a
  // difference in the pixels.
  ASSERT_TRUE(params.curve_rgb_points.empty());
  ASSERT_TRUE(params.curve_luma_points.empty());
  EXPECT_FALSE(tone_block_active(params));
  WorkingRgb image = testing::noise_image(37, 23, 5, 1.2f);
  // A value below zero would be lost in any step that cuts to the normal range, so one is planted
  // here.
  image.data[4] = -0.03f;
  // Plain equality without a tolerance: even a rounding error of the last bit fails.
  EXPECT_TRUE(grade_working_rgb(image, params).data == image.data);
}

TEST(RetouchValuesFromTheWire, TheCropKeepsItsValuesAndTheLowBitsOfItsTurns) {
  bridge::RetouchPortraitImageArgs args;
  std::tie(args.crop_left, args.crop_top, args.crop_right, args.crop_bottom, args.crop_angle, args.crop_flip_h) =
      std::tuple(0.1, 0.2, 0.7, 0.9, -4.5, true);
  // Only the two lowest bits count as quarter turns: 5 is 4 + 1 and leaves 1, and -1 has all bits
  // set and leaves 3, one turn the other way.
  for (const auto& [sent, held] : {std::pair{0, 0u}, {3, 3u}, {5, 1u}, {-1, 3u}, {-4, 0u}}) {
    args.crop_rotation90 = sent;
    const ExportCrop crop = export_crop_from_wire(args);
    EXPECT_EQ(crop.rotation90, held) << sent;
    // The values pass without clamping or rounding, the negative angle included. The vertical flip
    // was not set above and must stay false, so the two flips cannot be mixed up unnoticed.
    EXPECT_EQ(std::tuple(crop.left, crop.top, crop.right, crop.bottom, crop.angle, crop.flip_h, crop.flip_v),
              std::tuple(0.1, 0.2, 0.7, 0.9, -4.5, true, false));
  }
}

// Adds the recorder to the session fixture, so the same tests can load models and write photos and
// still call through the bridge.
class RetouchBridgeCallTest : public PreviewSessionTest {
 protected:
  void SetUp() override {
    PreviewSessionTest::SetUp();
    RecordingPort::instance().install();
  }

  // Returns the raw reply, so a test can look at the picture or at an error text.
  static Bytes update(int64_t image_id, const bridge::RetouchValueRun& values, bool color_only = false) {
    return call(FunctionId::update_preview, bridge::UpdatePreviewArgs{image_id, values, color_only});
  }

  // A side of 0 keeps the photo's own size, as the colour-only sessions below show.
  static Bytes open(const std::string& path, int64_t image_id, uint32_t side, bool color_only) {
    return call(FunctionId::init_preview_session, path, image_id, side, color_only);
  }
};

TEST_F(RetouchBridgeCallTest, ASessionOpensRendersSavesAndIsReleased) {
  // A full session is opened with the generator and the face detector loaded; colour-only sessions
  // do without both.
  load_generator();
  load_face_detector();
  const std::string photo = write_face_photo("face.jpg", 320, 240);
  const auto opened = result_of<std::vector<uint8_t>>(open(photo, 7, 200, false));
  // The side limits the longer edge: 320 × 240 becomes 200 × 150.
  EXPECT_EQ(packed_size(opened), (PackedSize{200, 150}));
  // Eight bytes besides the pixels and four bytes per pixel: 8 + 120000.
  EXPECT_EQ(opened.size(), 8u + 200u * 150u * 4u);

  bridge::RetouchValueRun values;
  values.exposure = 1.0f;
  values.face_slimming_degree = 0.6f;
  const auto rendered = result_of<std::vector<uint8_t>>(update(7, values));
  EXPECT_EQ(packed_size(rendered), (PackedSize{200, 150}));
  // The size stays and the pixels change, so the new values really were rendered and the opening
  // picture was not sent again.
  EXPECT_NE(rendered, opened);

  const std::string folder = folder_path("cache");
  // The reply is the thumbnail's path, built from the session id and the tag.
  EXPECT_EQ(result_of<std::string>(call(FunctionId::save_preview_thumbnail, int64_t{7}, folder, uint32_t{100},
                                        std::string("full"))),
            folder + "/7_thumb_full.jpg");
  EXPECT_EQ(tj_decode(read_file_bytes(folder + "/7_thumb_full.jpg").value()).width, 100u);
  // The call writes a second file, the preview, which its reply does not mention.
  EXPECT_TRUE(fs::exists(folder + "/7_preview_full.jpg"));
  // Tags are matched by case: "Full" is refused where "full" was accepted.
  const Bytes bad_tag =
      call(FunctionId::save_preview_thumbnail, int64_t{7}, folder, uint32_t{100}, std::string("Full"));
  EXPECT_EQ(bad_tag.at(0), 1);
  EXPECT_TRUE(text_of(bad_tag).starts_with("缩略图保存失败: ")) << text_of(bad_tag);

  EXPECT_EQ(call(FunctionId::release_preview_session, int64_t{7}), Bytes{0});
  // Releasing an id that has no session is a success, so the app may release twice.
  EXPECT_EQ(call(FunctionId::release_preview_session, int64_t{7}), Bytes{0}) << "an id without a session";
  // Rendering and saving, unlike releasing, need the session, and both answer with the same text.
  EXPECT_EQ(update(7, values), text_message(1, "预览会话不存在: 7"));
  EXPECT_EQ(call(FunctionId::save_preview_thumbnail, int64_t{7}, folder, uint32_t{100}, std::string("full")),
            text_message(1, "预览会话不存在: 7"));
}

// The notice comes from the asked session's own inference cache: empty for a photo of one face and for a
// colour-only session that has not run its models, the persons left out where the cache names them, and the
// missing-session text once the session is gone.
TEST_F(RetouchBridgeCallTest, TheBodyNoticeIsTheAskedSessionsOwn) {
  load_generator();
  load_face_detector();
  const auto notice = [](int64_t id) { return call(FunctionId::preview_body_notice, id); };
  // Asserted, since without the two open sessions the notices below would be error texts.
  ASSERT_EQ(open(write_face_photo("face.jpg", 320, 240), 7, 200, false).at(0), 0);
  ASSERT_EQ(open(write_photo("plain.jpg", 64, 48), 8, 0, true).at(0), 0);
  EXPECT_EQ(result_of<std::string>(notice(7)), "") << "one face";
  EXPECT_EQ(result_of<std::string>(notice(8)), "") << "colour only, no models run";

  const std::string left_out = "从左数第 2 人未识别到完整的肩部和胯部，身体塑形对其不生效";
  // The notice is written straight into the session's cache, so no photo of several persons is
  // needed. The lock is held by a temporary and ends with this statement; kept in a variable it
  // could block the bridge calls that follow.
  lock_preview_sessions()->find(7)->context.inference_cache.body_notice = left_out;
  EXPECT_EQ(result_of<std::string>(notice(7)), left_out);
  EXPECT_EQ(result_of<std::string>(notice(8)), "") << "another session's notice";

  EXPECT_EQ(call(FunctionId::release_preview_session, int64_t{7}), Bytes{0});
  EXPECT_EQ(notice(7), text_message(1, "预览会话不存在: 7"));
  // A negative id is looked up like any other and printed with its sign.
  EXPECT_EQ(notice(-1), text_message(1, "预览会话不存在: -1"));
}

TEST_F(RetouchBridgeCallTest, ColourOnlySessionsNeedNoModelsAndReleaseAllDropsThem) {
  const std::string photo = write_photo("plain.jpg", 64, 48);
  // No model has been loaded in this test, so opening would fail here if a colour-only session
  // asked for one.
  const auto opened = result_of<std::vector<uint8_t>>(open(photo, 1, 0, true));
  EXPECT_EQ(packed_size(opened), (PackedSize{64, 48}));
  // A second session on the same photo with its own side: 64 × 48 fits into 32 as 32 × 24.
  EXPECT_EQ(packed_size(result_of<std::vector<uint8_t>>(open(photo, 2, 32, true))), (PackedSize{32, 24}));

  bridge::RetouchValueRun values;
  values.exposure = -1.0f;
  // Seven floats are three points and a leftover 0.9, which is dropped; the odd count does not
  // make the call fail.
  values.curve_rgb_points = {0, 0, 0.5f, 0.3f, 1, 1, 0.9f};
  const auto graded = result_of<std::vector<uint8_t>>(update(1, values, true));
  EXPECT_EQ(packed_size(graded), (PackedSize{64, 48}));
  EXPECT_NE(graded, opened);

  // Both sessions have to be gone afterwards, so each id is asked for separately.
  EXPECT_EQ(call(FunctionId::release_all_preview_sessions), Bytes{0});
  EXPECT_EQ(update(1, values, true), text_message(1, "预览会话不存在: 1"));
  EXPECT_EQ(update(2, values, true), text_message(1, "预览会话不存在: 2"));

  const std::string broken = folder_path("broken.jpg");
  // Three bytes are no image in any format, so the file exists but cannot be decoded.
  write_bytes(broken, Bytes{1, 2, 3});
  const Bytes refused = open(broken, 3, 0, true);
  EXPECT_EQ(refused.at(0), 1);
  // The path stands in the fixed part of the text; the reason after the colon is left open.
  EXPECT_TRUE(text_of(refused).starts_with("无法加载图像 " + broken + ": ")) << text_of(refused);
}

TEST_F(RetouchBridgeCallTest, TheExportRepliesWithTheWrittenPath) {
  const std::string input = folder_path("in.jpg");
  write_bytes(input, with_exif_orientation(tj_encode(gradient_image(64, 48), 0, 90), 1));
  // Kept for the last check, since the export is given the same path for input and output.
  const std::vector<uint8_t> original = read_file_bytes(input).value();
  bridge::RetouchPortraitImageArgs args;
  args.input_path = args.output_path = input;
  // The crop keeps the middle half of each side.
  std::tie(args.crop_left, args.crop_top, args.crop_right, args.crop_bottom) = std::tuple(0.25, 0.25, 0.75, 0.75);
  // The two lowest bits of -3 are 01, so this is one quarter turn.
  args.crop_rotation90 = -3;
  // A quality above 100 must not make the export fail.
  args.quality = 150;
  args.values.contrast = 10.0f;
  // Called before the generator is loaded: the export refuses to run without it, even for a change
  // of contrast alone.
  EXPECT_EQ(call(FunctionId::retouch_portrait_image, args), text_message(1, "portrait_generator 未加载"));

  load_generator();
  const std::string written = result_of<std::string>(call(FunctionId::retouch_portrait_image, args));
  // The requested path is taken by the input itself, so the result goes beside it under a numbered
  // name, and the reply gives the path really written.
  EXPECT_EQ(written, folder_path("in_2.jpg"));
  const Rgb8Image out = tj_decode(read_file_bytes(written).value());
  // The turn makes 48 × 64 out of 64 × 48, and the crop leaves 24 × 32. Without the turn it would
  // be 32 × 24.
  EXPECT_EQ(std::pair(out.width, out.height), std::pair(24u, 32u)) << "one quarter turn, then half of each side";
  EXPECT_EQ(read_file_bytes(input).value(), original);
}

TEST_F(RetouchBridgeCallTest, TheCacheFolderIsTrimmedAndModelReleasesAnswerTheirTexts) {
  const fs::path cache = folder_path("cache");
  fs::create_directories(cache);
  write_bytes((cache / "a.jpg").string(), Bytes(100, 1));
  write_bytes((cache / "b.jpg").string(), Bytes(100, 2));
  // The folder holds 200 bytes and the limit is 100, so one of the two files has to go. Only the
  // number left is checked, not which one it is.
  EXPECT_EQ(call(FunctionId::cleanup_disk_cache, cache.string(), uint64_t{100}), Bytes{0});
  EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
  // A folder that does not exist has nothing to trim and counts as success.
  EXPECT_EQ(call(FunctionId::cleanup_disk_cache, folder_path("absent/cache"), uint64_t{0}), Bytes{0});
  // The test's own folder, not the one named "cache" inside it, is refused with an error instead
  // of being emptied.
  const Bytes refused = call(FunctionId::cleanup_disk_cache, folder_path(""), uint64_t{0});
  EXPECT_EQ(refused.at(0), 1);
  EXPECT_TRUE(text_of(refused).starts_with("拒绝清理缓存 ")) << text_of(refused);

  EXPECT_EQ(result_of<std::string>(call(FunctionId::release_inpaint)), "已释放涂抹消除模型");
  // This release succeeds too, but its text says that the model is a base model and stays loaded
  // after the start.
  EXPECT_EQ(result_of<std::string>(call(FunctionId::release_eye_detection)), "闭眼检测模型为基础模型，启动后常驻");
}

}  // namespace
}  // namespace engine::testing
