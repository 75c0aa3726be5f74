// Body pose: the letterbox, the SimCC decode and its ties, malformed outputs, the standing stand-in model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "models/load_model.h"
#include "portrait_retouching/retouch_test_images.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/body_reshaping/body_pose_detection.h"

namespace engine::testing {
namespace {

// Curves [1, 17, L] of zeros with key point k peaking at `peaks[k]`.
FloatNdArray curves_with_peaks(int64_t length, float peak_value, const std::vector<std::size_t>& peaks) {
  FloatNdArray curves{{1, 17, length}, std::vector<float>(static_cast<std::size_t>(17 * length), 0.0f)};
  // A shorter list of peaks is repeated over the key points, so a single entry puts all 17 at the
  // same bin. An entry must be below `length`, or it would land in the next key point's row.
  for (std::size_t k = 0; k < 17; ++k) curves.values[k * static_cast<std::size_t>(length) + peaks[k % peaks.size()]] = peak_value;
  return curves;
}

TEST(PoseLetterbox, PortraitFillsTheHeightLandscapeTheWidth) {
  const PoseLetterbox portrait = pose_letterbox(flat_rgb8(100, 400, 10), 192, 256);
  // The smaller ratio wins: 256 / 400 = 0.64 against 192 / 100. The photo becomes 64 wide, and the
  // 128 columns left over are split into 64 on each side.
  EXPECT_FLOAT_EQ(portrait.scale, 0.64f);
  EXPECT_EQ(portrait.pad_x, 64u);
  EXPECT_EQ(portrait.pad_y, 0u);
  const PoseLetterbox landscape = pose_letterbox(flat_rgb8(400, 100, 10), 192, 256);
  // Here the width decides: 192 / 400 = 0.48, the photo becomes 48 high, and (256 - 48) / 2 = 104
  // rows stay free above and below.
  EXPECT_FLOAT_EQ(landscape.scale, 0.48f);
  EXPECT_EQ(landscape.pad_x, 0u);
  EXPECT_EQ(landscape.pad_y, 104u);
  // Padding is black, normalised; the photo is its own level.
  ASSERT_EQ(landscape.tensor.size(), 3u * 256u * 192u);
  EXPECT_FLOAT_EQ(landscape.tensor[0], -123.675f / 58.395f);
  // Row 128, column 96 of the first plane is the middle of the input, inside the photo's rows 104
  // to 151. Index 0 above is in the padding.
  EXPECT_FLOAT_EQ(landscape.tensor[128 * 192 + 96], (10.0f - 123.675f) / 58.395f);
}

TEST(SimccArgmax, TiesKeepTheLowerIndexAndNaNNeverWins) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  FloatNdArray curves{{1, 17, 5}, std::vector<float>(17 * 5, 0.0f)};
  const std::vector<float> row0 = {0.1f, 0.9f, 0.3f, 0.9f, 0.2f};
  // A NaN in first place is the hard case: taken as the starting best, it would win, because no
  // comparison with NaN is true. Here 0.7 at bins 3 and 4 ties, and the lower bin is kept.
  const std::vector<float> row1 = {nan, 0.2f, nan, 0.7f, 0.7f};
  std::copy(row0.begin(), row0.end(), curves.values.begin());
  std::copy(row1.begin(), row1.end(), curves.values.begin() + 5);
  EXPECT_EQ(simcc_argmax(curves, 0), 1u);
  EXPECT_EQ(simcc_argmax(curves, 1), 3u);
  EXPECT_EQ(simcc_argmax(curves, 2), 0u);  // all equal
}

TEST(DecodeSimcc, MapsBinsBackThroughTheLetterbox) {
  PoseLetterbox box;
  box.scale = 0.5f;
  box.pad_x = 10;
  box.pad_y = 4;
  // Bins are half input pixels. Bin 100 is x = 50, less the padding of 10 is 40, divided by the
  // scale 0.5 is 80 in the photo; bin 48 gives (24 - 4) / 0.5 = 40 for y.
  const auto pose = decode_simcc(curves_with_peaks(384, 0.8f, {100}), curves_with_peaks(512, 0.4f, {48}), box);
  ASSERT_TRUE(pose) << pose.error();
  EXPECT_FLOAT_EQ(pose->keypoints[3].x, (100 * 0.5f - 10) / 0.5f);
  EXPECT_FLOAT_EQ(pose->keypoints[3].y, (48 * 0.5f - 4) / 0.5f);
  // The score is the mean of the two peaks, (0.8 + 0.4) / 2, not the smaller or the larger one.
  EXPECT_FLOAT_EQ(pose->scores[16], 0.6f);
}

TEST(DecodeSimcc, RefusesCurvesThatAreNotOneBySeventeenByL) {
  const PoseLetterbox box{1.0f, 0, 0, {}};
  const FloatNdArray good = curves_with_peaks(8, 1.0f, {0});
  // Sixteen key points, no leading dimension, no bins at all, and a batch of two. The values match
  // each shape in number, so the shape alone is at fault, and each is tried as the x and as the y
  // curves.
  for (const FloatNdArray& bad : {FloatNdArray{{1, 16, 8}, std::vector<float>(16 * 8)},
                                  FloatNdArray{{17, 8}, std::vector<float>(17 * 8)},
                                  FloatNdArray{{1, 17, 0}, {}}, FloatNdArray{{2, 17, 8}, std::vector<float>(2 * 17 * 8)}}) {
    EXPECT_FALSE(decode_simcc(bad, good, box));
    EXPECT_FALSE(decode_simcc(good, bad, box));
  }
}

class BodyPoseModelTest : public ModelRuntimeTest {
 protected:
  // Throws on a failed load because gtest's ASSERT macros need a function returning void; the
  // exception then fails the test. The model is returned by value.
  RtmposeModel load(const std::string& relative) {
    const auto loaded = load_model_by_id("rtmpose", test_model(relative), "");
    if (!loaded) throw std::runtime_error(loaded.error().text());
    return *get_loaded_model_as<ModelKind::rtmpose>("rtmpose");
  }
};

TEST_F(BodyPoseModelTest, TheStandingStandInGivesDistinctConfidentKeypointsMovedByTheContent) {
  const RtmposeModel model = load("rtmpose/rtmpose_standing.onnx");
  const auto dark = detect_body_pose(flat_rgb8(192, 256, 60), model);
  const auto light = detect_body_pose(flat_rgb8(192, 256, 200), model);
  ASSERT_TRUE(dark) << dark.error().text();
  ASSERT_TRUE(light) << light.error().text();
  for (std::size_t k = 0; k < kBodyKeypointCount; ++k) EXPECT_GT(dark->scores[k], kBodyKeypointMinScore) << k;
  // Nose and ankle must differ, which a decode giving every key point the same place would not
  // pass.
  EXPECT_NE(dark->keypoints[0], dark->keypoints[15]);
  EXPECT_LT(dark->keypoints[5].y, dark->keypoints[11].y);   // shoulders above hips
  EXPECT_LT(dark->keypoints[11].y, dark->keypoints[15].y);  // hips above ankles
  // The two photos differ only in brightness, so a changed keypoint shows that the pixels really
  // reach the model.
  EXPECT_NE(dark->keypoints[0], light->keypoints[0]);
}

TEST_F(BodyPoseModelTest, AMalformedOutputIsTheModelsInferenceError) {
  // The flaw detector answers one output of the wrong shape.
  ASSERT_TRUE(load_model_by_id("flaw_detection", test_model("apbn/inpainting_net.onnx"), ""));
  // Built by hand around a generic session, so that pose detection runs a model that does not
  // answer with SimCC curves. The error has to name rtmpose, the model detection was asked to run,
  // and not the id the session was loaded under.
  const RtmposeModel model{get_loaded_model_as<ModelKind::generic>("flaw_detection"), 192, 256};
  const auto pose = detect_body_pose(flat_rgb8(50, 50, 9), model);
  ASSERT_FALSE(pose);
  EXPECT_NE(pose.error().message.find("model=rtmpose"), std::string::npos) << pose.error().message;
}

}  // namespace
}  // namespace engine::testing
