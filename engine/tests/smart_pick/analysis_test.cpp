// The whole analysis of photo files with the generated contract models: which checks need which models,
// the group-photo skip, closed eyes, camera RAW files through the linear development, and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eye_detection/eye_test_support.h"
#include "smart_pick/analysis.h"
#include "smart_pick/duplicate_quality.h"
#include "smart_pick/smart_pick_params.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using bridge::SpSmartPickAnalysisOutput;
using bridge::SpSmartPickAnalysisParams;
using testing::kBlack;
using testing::kRed;
using testing::kYellow;
using testing::load_eye_model;
using testing::patched_photo;
using testing::write_png;

SpSmartPickAnalysisParams closed_eye_params(uint32_t group_threshold = 10) {
  SpSmartPickAnalysisParams params;
  params.closed_eye_enabled = true;
  params.closed_eye_skip_group_over_n = true;
  params.closed_eye_group_people_threshold = group_threshold;
  params.closed_eye_open_threshold = 0.9f;
  return params;
}

SpSmartPickAnalysisParams exposure_and_duplicate_params() {
  SpSmartPickAnalysisParams params = testing::exposure_params(true, 1, true, 1);
  params.duplicate_enabled = true;
  return params;
}

std::string error_text(const std::expected<SpSmartPickAnalysisOutput, EngineError>& result) {
  return result ? std::string("(no error)") : result.error().text();
}

// A row of `count` red spots on a 640 × 480 black photo; the contract detector finds one face at each (each
// spot fills one stride-8 cell of its unscaled input), so the face count is known.
Rgb8Image red_faces(uint32_t count) {
  std::vector<testing::Patch> patches;
  for (uint32_t i = 0; i < count; ++i) patches.push_back({16 + 48 * i, 200, 8, 8, kRed});
  return patched_photo(640, 480, kBlack, patches);
}

class SmartPickAnalysis : public testing::EyeModelTest {
 protected:
  testing::TempFolder folder_;
};

TEST_F(SmartPickAnalysis, AllChecksOffStillDecodesAndNeedsNoModel) {
  const std::string path = write_png(folder_, "plain.png", patched_photo(64, 48, kYellow, {}));
  EXPECT_EQ(analyze_image_for_smart_pick(path, {}), SpSmartPickAnalysisOutput{});
  const auto missing = analyze_image_for_smart_pick((folder_.path() / "missing.jpg").string(), {});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("missing.jpg"), std::string::npos) << missing.error().text();
}

// A photo that cannot be read whole gets no verdict: text named like a photo, and a real JPEG cut in the middle
// of its picture (below the cut it would be the decoder's grey, measured as a flat, blurred photo).
TEST_F(SmartPickAnalysis, APhotoThatCannotBeReadWholeIsRefusedNotJudged) {
  const std::string source = "/usr/lib/python3/dist-packages/skimage/data/rocket.jpg";
  std::ifstream in(source, std::ios::binary);
  ASSERT_TRUE(in) << source << " (python3-skimage)";
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto write = [&](const char* name, const std::string& content) {
    const std::filesystem::path path = folder_.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  };
  const SpSmartPickAnalysisParams params = exposure_and_duplicate_params();
  ASSERT_TRUE(analyze_image_for_smart_pick(write("whole.jpg", bytes), params)) << "the uncut photo is judged";
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  };
  for (const Case& c : {Case{"说明.jpg", "拍摄说明：先拍全家福，再拍单人照。\n", ""},
                        Case{"cut.jpg", bytes.substr(0, bytes.size() / 2), "照片数据不完整：文件在图像中途结束"}}) {
    SCOPED_TRACE(c.name);
    const auto judged = analyze_image_for_smart_pick(write(c.name, c.content), params);
    ASSERT_FALSE(judged) << "a verdict on a photo that could not be read";
    EXPECT_NE(error_text(judged).find(c.reason), std::string::npos) << error_text(judged);
  }
}

TEST_F(SmartPickAnalysis, ExposureAndDuplicateChecksNeedNoDetector) {
  const std::string white = write_png(folder_, "white.png", patched_photo(80, 60, {255, 255, 255}, {}));
  // Flat photos: no sharpness; all clipped, their mean 137 (118) levels from mid-grey.
  EXPECT_EQ(analyze_image_for_smart_pick(white, exposure_and_duplicate_params()),
            (SpSmartPickAnalysisOutput{false, false, true, false, ~uint64_t{0},
                                       duplicate_rank({0, -137.0f / 128}, {.overexposed = true}, 0)}));
  const std::string black = write_png(folder_, "black.png", patched_photo(80, 60, kBlack, {}));
  EXPECT_EQ(analyze_image_for_smart_pick(black, exposure_and_duplicate_params()),
            (SpSmartPickAnalysisOutput{false, false, false, true, ~uint64_t{0},
                                       duplicate_rank({0, -118.0f / 128}, {.underexposed = true}, 0)}));
}

TEST_F(SmartPickAnalysis, FaceChecksNeedTheDetector) {
  const std::string path = write_png(folder_, "plain.png", patched_photo(64, 48, kBlack, {}));
  SpSmartPickAnalysisParams blur;
  blur.blur_enabled = true;
  EXPECT_EQ(error_text(analyze_image_for_smart_pick(path, blur)), "人脸检测模型未加载");
  EXPECT_EQ(error_text(analyze_image_for_smart_pick(path, closed_eye_params())), "人脸检测模型未加载");
  load_eye_model("eye_classifier", "eye_classifier.onnx");
  EXPECT_EQ(error_text(analyze_image_for_smart_pick(path, blur)), "人脸检测模型未加载")
      << "a model of another kind does not count";
}

TEST_F(SmartPickAnalysis, ClosedEyeCheckRunsWithoutFacesAndNeedsItsModels) {
  load_eye_model("face_detection", "face_detection.onnx");
  const std::string dark = write_png(folder_, "dark.png", patched_photo(320, 240, kBlack, {}));
  EXPECT_EQ(error_text(analyze_image_for_smart_pick(dark, closed_eye_params())), "闭眼检测模型未加载");
  load_eye_models();
  EXPECT_EQ(analyze_image_for_smart_pick(dark, closed_eye_params()), SpSmartPickAnalysisOutput{});
}

TEST_F(SmartPickAnalysis, ClosedAndOpenFaces) {
  load_eye_model("face_detection", "face_detection.onnx");
  load_eye_models();
  const std::string closed = write_png(folder_, "closed.png", patched_photo(320, 240, kBlack, {{140, 100, 48, 48, kRed}}));
  // The detector reports eleven overlapping faces on this large spot: no skip for this test.
  const auto result = analyze_image_for_smart_pick(closed, closed_eye_params(1000));
  ASSERT_TRUE(result) << error_text(result);
  EXPECT_TRUE(result->closed_eye);
  const std::string open =
      write_png(folder_, "open.png", patched_photo(320, 240, kBlack, {{140, 100, 48, 48, kYellow}}));
  const auto open_result = analyze_image_for_smart_pick(open, closed_eye_params(1000));
  ASSERT_TRUE(open_result) << error_text(open_result);
  EXPECT_FALSE(open_result->closed_eye);
}

TEST_F(SmartPickAnalysis, GroupPhotosAboveTheThresholdSkipTheEyeCheck) {
  load_eye_model("face_detection", "face_detection.onnx");
  // Without the eye models the check fails, which shows whether it ran.
  const std::string eleven = write_png(folder_, "eleven.png", red_faces(11));
  const std::string ten = write_png(folder_, "ten.png", red_faces(10));
  EXPECT_EQ(analyze_image_for_smart_pick(eleven, closed_eye_params(10)), SpSmartPickAnalysisOutput{});
  EXPECT_EQ(error_text(analyze_image_for_smart_pick(ten, closed_eye_params(10))), "闭眼检测模型未加载");
  auto no_skip = closed_eye_params(10);
  no_skip.closed_eye_skip_group_over_n = false;
  EXPECT_EQ(error_text(analyze_image_for_smart_pick(eleven, no_skip)), "闭眼检测模型未加载");
  // A threshold of 2^31 or more is negative as a signed value: every photo with a face skips.
  EXPECT_EQ(analyze_image_for_smart_pick(ten, closed_eye_params(0x80000000u)), SpSmartPickAnalysisOutput{});
}

TEST_F(SmartPickAnalysis, BlurUsesTheDetectedFaces) {
  load_eye_model("face_detection", "face_detection.onnx");
  SpSmartPickAnalysisParams blur;
  blur.blur_enabled = true;
  blur.blur_sensitivity = 1;
  testing::LogCapture log;
  const std::string flat_face =
      write_png(folder_, "flat_face.png", patched_photo(144, 240, kBlack, {{48, 96, 48, 48, kRed}}));
  const auto result = analyze_image_for_smart_pick(flat_face, blur);
  ASSERT_TRUE(result) << error_text(result);
  EXPECT_TRUE(result->blurry) << "a flat red square has no detail";
  EXPECT_EQ(log.lines_containing("结论: 人脸ROI判糊").size(), 1u);

  blur.blur_skip_if_any_face_clear = true;
  blur.blur_clear_face_confidence = 0.5f;
  const auto skipped = analyze_image_for_smart_pick(flat_face, blur);
  ASSERT_TRUE(skipped) << error_text(skipped);
  EXPECT_FALSE(skipped->blurry) << "a detected face scores above 0.5, so the rule skips the check";
}

TEST_F(SmartPickAnalysis, CameraRawFilesAreDevelopedAndMeasuredLinearly) {
  const testing::ScratchDir scratch;
  const std::string dng = scratch.dng("shot.dng", testing::DngSpec{.width = 64, .height = 48});
  testing::LogCapture log;
  const auto result = analyze_image_for_smart_pick(dng, exposure_and_duplicate_params());
  ASSERT_TRUE(result) << error_text(result);
  EXPECT_NE(result->phash, 0u);
  EXPECT_NE(result->phash, ~uint64_t{0}) << "the developed gradient is not flat";
  EXPECT_EQ(log.lines_containing("[smart_pick_exposure_raw] over_frac=").size(), 1u);
  EXPECT_TRUE(log.lines_containing("[smart_pick_exposure_jpg]").empty());

  // A PNG under a RAW name goes to the development and fails there; it is not opened as a PNG.
  const std::string fake_raw = scratch.path("fake.nef");
  std::filesystem::copy_file(write_png(folder_, "real.png", patched_photo(64, 48, kYellow, {})), fake_raw);
  EXPECT_FALSE(analyze_image_for_smart_pick(fake_raw, {}));
}

}  // namespace
}  // namespace engine
