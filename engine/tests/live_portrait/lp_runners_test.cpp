// The runners of the face re-animation pack on its generated contract models: inputs, outputs and their
// shapes, the wrong variants' failures, and the pack's GPU failure recovery with the provider double.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "live_portrait/lp_landmark.h"
#include "live_portrait/lp_model_steps.h"
#include "live_portrait/lp_runners.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_infer_telemetry.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/registry/loaded_models.h"
#include "support/provider_double.h"

namespace engine::testing {
namespace {

// Opens one variant model in a slot of its own, outside the loaded pack, so a test can pass it to
// a runner in place of the pack's part. Throws on failure, since it has a value to return.
SessionSlot lp_variant_slot(std::string_view file) {
  auto session = create_model_session("live_portrait", test_model(fmt::format("live_portrait_variants/{}", file)));
  if (!session) throw std::runtime_error(session.error().text());
  return make_session_slot(std::move(*session));
}

// A [1, 3, side, side] image whose planes are the constants r, g, b.
LpArray lp_flat_image(int64_t side, float r, float g, float b) {
  const size_t plane = static_cast<size_t>(side * side);
  LpArray image{{1, 3, side, side}, std::vector<float>(3 * plane)};
  std::fill_n(image.values.begin(), plane, r);
  std::fill_n(image.values.begin() + static_cast<ptrdiff_t>(plane), plane, g);
  std::fill_n(image.values.begin() + static_cast<ptrdiff_t>(2 * plane), plane, b);
  return image;
}

// Works out the expected angle apart from the engine's own head pose code: a softmax over the
// bins, the mean index, then 3 degrees per bin from -97.5. The bins must not be empty, because the
// largest is dereferenced.
double lp_bins_degrees(const std::vector<float>& bins) {
  const float top = *std::max_element(bins.begin(), bins.end());
  double sum = 0.0, weighted = 0.0;
  for (size_t i = 0; i < bins.size(); ++i) {
    // Subtracting the largest bin keeps each exponent at or below zero, so exp cannot overflow;
    // the common factor cancels in the division.
    const double e = std::exp(bins[i] - top);
    sum += e;
    weighted += static_cast<double>(i) * e;
  }
  return 3.0 * weighted / sum - 97.5;
}

// Loads the whole pack before each test and hands out its parts by kind, so the runners can be
// called directly on their slots.
class LpRunnersTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    load_pack();
  }
  // Kept apart from SetUp so that the derived fixture can change the acceleration setting before
  // the pack is loaded.
  void load_pack() {
    const auto loaded = load_model_by_id("live_portrait", test_model("live_portrait/stitching.onnx"), "");
    ASSERT_TRUE(loaded) << loaded.error().text();
    pack = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
    ASSERT_TRUE(pack);
  }
  SessionSlotCell& part(LivePortraitPart which) { return *pack->part(which); }

  std::shared_ptr<LivePortraitModel> pack;
};

TEST_F(LpRunnersTest, MotionFollowsTheChannelMeansAndKeepsSevenArrays) {
  // The three planes have different means, which shows what each output follows: red 0.5 drives
  // pitch, green 0.9 yaw and blue 0.3 roll.
  const auto motion = lp_run_motion_extractor(part(LivePortraitPart::motion_extractor), lp_flat_image(256, 0.5f, 0.9f, 0.3f));
  ASSERT_TRUE(motion) << motion.error();
  EXPECT_EQ(motion->pitch.size(), 66u);
  EXPECT_NEAR(lp_bins_degrees(motion->pitch), 0.0, 1e-3);  // a mean of 0.5 gives equal bins
  EXPECT_GT(lp_bins_degrees(motion->yaw), 10.0);
  EXPECT_LT(lp_bins_degrees(motion->roll), -10.0);
  ASSERT_EQ(motion->t.size(), 3u);
  EXPECT_NEAR(motion->t[1], 0.1 * (0.9 - 0.5), 1e-5);
  ASSERT_EQ(motion->scale.size(), 1u);
  // Blue gives the scale: 1 + 0.1 * (0.3 - 0.5) = 0.98.
  EXPECT_NEAR(motion->scale[0], 1.0 + 0.1 * (0.3 - 0.5), 1e-5);
  ASSERT_EQ(motion->exp.size(), 63u);
  // The expression follows the sum of the means, 0.5 + 0.9 + 0.3 = 1.7, measured from 1.5. The
  // factor of -3 makes the first value -0.006.
  EXPECT_NEAR(motion->exp[0], 0.01 * -3 * (1.7 - 1.5), 1e-5);
  EXPECT_NEAR(motion->exp[10], 0.01 * 0 * (1.7 - 1.5), 1e-5);
  ASSERT_EQ(motion->kp.size(), 63u);
  EXPECT_NEAR(motion->kp[0], 0.3, 1e-6);
}

TEST_F(LpRunnersTest, AMotionModelWithSixOutputsIsAShapeFailure) {
  const SessionSlot six = lp_variant_slot("motion_extractor_six.onnx");
  const auto motion = lp_run_motion_extractor(*six, lp_flat_image(256, 0.5f, 0.5f, 0.5f));
  ASSERT_FALSE(motion);
  // The counts are given as found, then expected: 6 outputs where 7 are needed.
  EXPECT_EQ(motion.error(), lp_shape_error("motion outputs", 6, 7));
}

TEST_F(LpRunnersTest, AppearanceVolumeIsPooledFromTheInputAndTheGeneratorShiftsItsColours) {
  const auto volume =
      lp_run_appearance_extractor(part(LivePortraitPart::appearance_feature_extractor), lp_flat_image(256, 0.2f, 0.4f, 0.6f));
  ASSERT_TRUE(volume) << volume.error();
  EXPECT_EQ(volume->shape, (std::vector<int64_t>{1, 32, 16, 64, 64}));
  ASSERT_EQ(volume->values.size(), kLpVolumeValues);
  // One channel holds 16 * 64 * 64 = 65536 values, so this index is the first value of channel 16.
  EXPECT_NEAR(volume->values[16 * 16 * 64 * 64], 0.4f, 1e-5);  // channel 16 carries colour 16 % 3 = green
  EXPECT_NEAR(volume->values[17 * 16 * 64 * 64 + 5], 0.6f, 1e-5);

  const LpArray source{{1, 21, 3}, std::vector<float>(63, 0.0f)};
  // Driving differs from source by 0.1 throughout, and the contract generator adds that to the
  // colours: red 0.2 becomes 0.3 and blue 0.6 becomes 0.7.
  const LpArray driving{{1, 21, 3}, std::vector<float>(63, 0.1f)};
  const auto face = lp_run_generator(part(LivePortraitPart::generator), *volume, driving, source);
  ASSERT_TRUE(face) << face.error();
  EXPECT_EQ(face->shape, (std::vector<int64_t>{1, 3, 512, 512}));
  ASSERT_EQ(face->values.size(), kLpFaceValues);
  EXPECT_NEAR(face->values[0], 0.3f, 1e-5);
  EXPECT_NEAR(face->values[2 * 512 * 512 + 1000], 0.7f, 1e-5);
}

TEST_F(LpRunnersTest, StitchingTakesExactly126ValuesAndAnswersOneRow) {
  std::vector<float> input(126);
  std::iota(input.begin(), input.end(), 0.0f);
  const auto out = lp_run_stitching(part(LivePortraitPart::stitching), input);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->shape, (std::vector<int64_t>{1, 65}));
  // Inputs 65 apart fold onto one output, so output 0 sums inputs 0 and 65 and gives 0.65. Output
  // 64 has no second input, since 64 + 65 = 129 lies past the last index, 125.
  EXPECT_NEAR(out->values[0], 0.01 * (0 + 65), 1e-5);
  EXPECT_NEAR(out->values[64], 0.01 * 64, 1e-5);
  // One value too few and one too many are both refused with a shape error.
  for (size_t count : {125u, 127u}) {
    const auto wrong = lp_run_stitching(part(LivePortraitPart::stitching), std::vector<float>(count));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), lp_shape_error("input", count, 126));
  }
  // The runner checks its input count but passes on an output of 64 values. Judging that width is
  // left to lp_apply_stitching_delta, which warns and keeps the keypoints.
  const SessionSlot narrow = lp_variant_slot("stitching_64.onnx");
  EXPECT_EQ(lp_run_stitching(*narrow, input)->values.size(), 64u);
}

TEST_F(LpRunnersTest, RetargetOutputsMustHold63Values) {
  struct Case {
    size_t values;
    bool ok;
  };
  for (const Case c : {Case{62, false}, Case{63, true}, Case{64, false}}) {
    std::vector<float> values(c.values);
    std::iota(values.begin(), values.end(), 0.0f);
    const auto delta = lp_check_retarget_output(values);
    ASSERT_EQ(delta.has_value(), c.ok) << c.values;
    if (c.ok) {
      EXPECT_EQ(delta->shape, (std::vector<int64_t>{1, 21, 3}));
      // Index 3 * 4 + 2 = 14 is the third coordinate of keypoint 4; reshaping to 21 rows of 3
      // leaves the order of the values as it was.
      EXPECT_EQ(delta->values[3 * 4 + 2], 14.0f);
    } else {
      EXPECT_EQ(delta.error(), fmt::format("眼/唇 stitching 输出维 {} 期望 63", c.values));
    }
  }
  // The eye model takes 66 inputs, 63 keypoint values and 3 ratios; the lip model takes 65, with 2
  // ratios.
  const auto eye = lp_run_stitching_eye(part(LivePortraitPart::stitching_eye), std::vector<float>(66, 1.0f));
  ASSERT_TRUE(eye);
  EXPECT_TRUE(lp_check_retarget_output(*eye));
  const auto lip = lp_run_stitching_lip(part(LivePortraitPart::stitching_lip), std::vector<float>(65, 1.0f));
  ASSERT_TRUE(lip);
  EXPECT_NEAR((*lip)[1], 0.02f, 1e-6);  // inputs 1 and 64 fold onto output 1
  const SessionSlot short_eye = lp_variant_slot("stitching_eye_62.onnx");
  // The run itself succeeds with 62 values, and only the separate output check turns them down.
  const auto short_out = lp_run_stitching_eye(*short_eye, std::vector<float>(66, 1.0f));
  ASSERT_TRUE(short_out);
  EXPECT_EQ(lp_check_retarget_output(*short_out).error(), "眼/唇 stitching 输出维 62 期望 63");
}

TEST_F(LpRunnersTest, LandmarkTakesTheFirstOutputOf406ValuesPastTheDecoy) {
  const auto points = lp_run_landmark_model(*pack->landmark->slot, lp_flat_image(224, 0.5f, 0.5f, 0.5f));
  ASSERT_TRUE(points) << points.error();
  // 406 values are 203 points as x, y pairs.
  ASSERT_EQ(points->size(), 406u);
  EXPECT_NEAR((*points)[0], 0.32f, 1e-5);  // first eye's outer corner
  EXPECT_NEAR((*points)[1], 0.45f, 1e-5);
  // At 405 values this model is one short of the minimum, so no output qualifies and the run
  // fails.
  const SessionSlot short_landmark = lp_variant_slot("landmark_405.onnx");
  const auto none = lp_run_landmark_model(*short_landmark, lp_flat_image(224, 0.5f, 0.5f, 0.5f));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "landmark.onnx 无有效输出（期望 ≥406 维）");
  EXPECT_EQ(none.error(), lp_landmark_output_error());
}

TEST_F(LpRunnersTest, TheModelStepsJoinTheirInputsAndCarryFailuresAsEngineErrors) {
  const LpArray source{{1, 21, 3}, std::vector<float>(63, 1.0f)};
  // The step appends the three ratios to the 63 source values, so the first ratio lands at input
  // 63.
  const auto eye = lp_retarget_eye(part(LivePortraitPart::stitching_eye), source, {2.0f, 3.0f, 4.0f});
  ASSERT_TRUE(eye) << eye.error().text();
  EXPECT_EQ(eye->shape, (std::vector<int64_t>{1, 21, 3}));
  EXPECT_NEAR(eye->values[0], 0.01f * (1.0f + 2.0f), 1e-6f);  // inputs 0 and 63 (the first ratio) fold onto 0
  const auto lip = lp_retarget_lip(part(LivePortraitPart::stitching_lip), source, {5.0f, 6.0f});
  ASSERT_TRUE(lip);
  // Input 1 is a source value of 1 and input 64 is the second ratio, 6, so the result is 0.01 * 7
  // = 0.07.
  EXPECT_NEAR(lip->values[1], 0.01f * (1.0f + 6.0f), 1e-6f);
  // Two sets of 63 keypoint values make up the 126 inputs the stitching model demands.
  const auto stitched = lp_stitch_keypoints(part(LivePortraitPart::stitching), source, source);
  ASSERT_TRUE(stitched);
  EXPECT_EQ(stitched->values.size(), 65u);

  const SessionSlot short_eye = lp_variant_slot("stitching_eye_62.onnx");
  const auto wrong = lp_retarget_eye(*short_eye, source, {1.0f, 1.0f, 1.0f});
  ASSERT_FALSE(wrong);
  // The step wraps the runner's plain message in an EngineError, so the test looks for it inside
  // the full text.
  EXPECT_NE(wrong.error().text().find("眼/唇 stitching 输出维 62 期望 63"), std::string::npos) << wrong.error().text();
}

TEST(LpLandmarkInput, OnlyA224CropBecomesTheInput) {
  // The buffer matches the stated size, so only the check for 224 by 224 can refuse this image.
  // The message gives width before height.
  const auto wrong = lp_landmark_input(Rgb8Image{223, 224, std::vector<uint8_t>(223 * 224 * 3)});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "landmark 输入须 224×224，当前 223×224");
  const auto input = lp_landmark_input(Rgb8Image{224, 224, std::vector<uint8_t>(224 * 224 * 3, 51)});
  ASSERT_TRUE(input);
  EXPECT_EQ(input->shape, (std::vector<int64_t>{1, 3, 224, 224}));
  // This is the first value of the third plane: 51 / 255 = 0.2.
  EXPECT_NEAR(input->values[224 * 224 * 2], 0.2f, 1e-6f);
}

// Runs the pack with acceleration on and a provider double in place, to follow what lp_run_guarded
// does when a run fails.
class LpGuardedRunTest : public LpRunnersTest {
 protected:
  // Calls the base SetUp of ModelRuntimeTest and skips that of LpRunnersTest, which would load the
  // pack too early: acceleration has to be on before the sessions are created.
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    configure_onnx_acceleration(true);
    load_pack();
  }
  // The counter sits inside the guarded function, so it counts attempts and not calls of run_lip.
  // The part is looked up anew on each attempt, so a retry goes through the slot as the rebuild
  // left it.
  std::expected<std::vector<float>, EngineError> run_lip() {
    return lp_run_guarded([&] {
      ++runs;
      return lp_run_stitching_lip(part(LivePortraitPart::stitching_lip), std::vector<float>(65, 1.0f));
    });
  }
  // A member is constructed before SetUp runs, so the double is already there when the pack is
  // loaded.
  ScopedProviderDouble gpu;
  int runs = 0;
};

TEST_F(LpGuardedRunTest, AGpuFailureRebuildsThePackOnTheCpuAndRetriesOnce) {
  gpu->fail_runs("MPSGraph execution failed: device lost");
  const auto out = run_lip();
  ASSERT_TRUE(out) << out.error().text();
  EXPECT_EQ(out->size(), 63u);
  EXPECT_EQ(runs, 2);
  // Draining also empties the list, so the check at the end of this test sees only reports made
  // after this point.
  EXPECT_EQ(drain_gpu_infer_reports().size(), 2u);  // the failure, then the recovery
  EXPECT_TRUE(is_cpu_pinned("live_portrait"));
  // Pinned now: a failing run is not retried.
  runs = 0;
  const auto wrong = lp_run_guarded([&] {
    ++runs;
    // 64 values instead of 65 make the run fail on its input count, whichever provider is in use.
    return lp_run_stitching_lip(part(LivePortraitPart::stitching_lip), std::vector<float>(64));
  });
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().text().find(lp_shape_error("input", 64, 65)), std::string::npos) << wrong.error().text();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
}

TEST_F(LpGuardedRunTest, WithAccelerationOffAFailureIsNotRetriedNorReported) {
  // Turned off only after SetUp loaded the pack with it on. The run still meets the double's
  // failure, but the guard then passes the error on after a single attempt.
  configure_onnx_acceleration(false);
  gpu->fail_runs("MPSGraph execution failed: device lost");
  const auto out = run_lip();
  ASSERT_FALSE(out);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
}

}  // namespace
}  // namespace engine::testing
