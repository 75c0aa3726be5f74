// Threshold rule, progress texts and items, verdict, subject test and the summaries, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "eye_detection/ogp_eye_batch.h"
#include "face/eyes/face_eye_classification.h"
#include "face/eyes/service.h"

namespace engine::testing {
namespace {

// A rejected value falls back to 0.9 and is not clamped to the nearest bound: 1.2 gives 0.9, not
// 1. Both bounds count as rejected.
TEST(ClosedThreshold, KeepsOnlyFiniteValuesStrictlyBetweenZeroAndOne) {
  // NaN compares false with everything, so a rule that only rejects values <= 0 or >= 1 would let
  // it through; this case pins that it falls back as well.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, float> cases[] = {{0.7f, 0.7f}, {0.0001f, 0.0001f}, {0.0f, 0.9f}, {1.0f, 0.9f},
                                           {1.5f, 0.9f}, {-0.2f, 0.9f},      {nan, 0.9f},  {inf, 0.9f},
                                           {-inf, 0.9f}, {1.2f, 0.9f}};
  for (const auto& [given, used] : cases) EXPECT_EQ(normalize_closed_threshold(given), used) << given;
}

TEST(ProgressCount, RightAlignsBothNumbersToTheTotalsWidth) {
  // The total's digit count sets the width: with 100 the 7 is padded to three places. A count
  // above its total is printed as it is, so 5 of 0 stays "5/0".
  const std::tuple<uint64_t, uint64_t, const char*> cases[] = {
      {3, 12, " 3/12"}, {12, 12, "12/12"}, {7, 100, "  7/100"}, {0, 0, "0/0"}, {5, 0, "5/0"}, {1, 9, "1/9"}};
  for (const auto& [n, total, text] : cases) EXPECT_EQ(format_progress_count(n, total), text);
}

TEST(EyeDetectionProgressItem, SendsTotalZeroAsOneAndClampsTheFraction) {
  EXPECT_EQ(eye_detection_progress_item(0, 0, "m", 1.5), (bridge::ClusterProgress{"eye_detection", 0, 1, 1.0, "m"}));
  EXPECT_EQ(eye_detection_progress_item(2, 12, "m", -0.5), (bridge::ClusterProgress{"eye_detection", 2, 12, 0.0, "m"}));
  EXPECT_EQ(eye_detection_progress_item(3, 4, "", 0.5), (bridge::ClusterProgress{"eye_detection", 3, 4, 0.5, ""}));
}

TEST(OgpEyeBatchProgressItem, CapsCurrentAndFraction) {
  // An empty batch keeps its total of 0, unlike the eye detection item, and reports fraction 1.0,
  // so 0/0 must never reach the division.
  EXPECT_EQ(ogp_eye_batch_progress_item(0, 0, "m"), (bridge::ClusterProgress{"ogp_eye_batch", 0, 0, 1.0, "m"}));
  // 3 of 2 is cut to 2 of 2, which also holds the fraction at 1.0.
  EXPECT_EQ(ogp_eye_batch_progress_item(3, 2, "m"), (bridge::ClusterProgress{"ogp_eye_batch", 2, 2, 1.0, "m"}));
  EXPECT_EQ(ogp_eye_batch_progress_item(1, 4, "m"), (bridge::ClusterProgress{"ogp_eye_batch", 1, 4, 0.25, "m"}));
  EXPECT_EQ(ogp_eye_batch_progress_item(0, 4, "m"), (bridge::ClusterProgress{"ogp_eye_batch", 0, 4, 0.0, "m"}));
}

TEST(EyeVerdict, ClosesOnlyWhenBothEyesPassTheThreshold) {
  struct Case {
    float first_closed;
    float second_closed;
    float threshold;
    bool closed;
    float min_open;
  };
  const Case cases[] = {
      {0.99f, 0.02f, 0.9f, false, 0.01f},
      {0.8f, 0.8f, 0.7f, true, 0.2f},
      {0.8f, 0.8f, 0.9f, false, 0.2f},
      {0.95f, 0.91f, 0.9f, true, 0.05f},
      {0.9f, 0.95f, 0.9f, false, 0.05f},  // equal to the threshold is not beyond it
  };
  for (const Case& c : cases) {
    // Each eye is passed as {open, closed}; swapping the two would turn the verdicts round.
    const EyeVerdict verdict = eye_verdict({1 - c.first_closed, c.first_closed}, {1 - c.second_closed, c.second_closed},
                                           c.threshold);
    EXPECT_EQ(verdict.closed, c.closed) << c.first_closed << " " << c.second_closed << " " << c.threshold;
    // 1 - 0.99f is not exactly 0.01f, hence a tolerance here while the flag is compared exactly.
    EXPECT_NEAR(verdict.min_open_prob, c.min_open, 1e-6);
  }
}

TEST(PointOnSubject, ReadsTheMapCellUnderThePoint) {
  // 4 × 2 map over a 400 × 200 photo: one cell per 100 × 100 pixels.
  const SaliencyMap map{4, 2, {0.5f, 0.49f, 0.9f, 0.1f, 0.0f, 1.0f, 0.2f, 0.7f}};
  struct Case {
    FacePoint point;
    bool on_subject;
  };
  const Case cases[] = {
      {{50, 50}, true},     // exactly 0.5 stays on the subject
      {{150, 50}, false},   // 0.49
      {{250, 99}, true},    // 0.9
      {{399, 150}, true},   // last cell of the second row, 0.7
      {{400, 199}, true},   // the photo's edge reads the last column
      {{150, 150}, true},   // 1.0
      {{50, 150}, false},   // 0.0
  };
  for (const Case& c : cases) EXPECT_EQ(point_on_subject(map, 400, 200, c.point), c.on_subject) << c.point.x << "," << c.point.y;
  // Without a photo width or a map there is no cell to read, and the answer is "not on the
  // subject".
  EXPECT_FALSE(point_on_subject(map, 0, 200, {50, 50}));
  EXPECT_FALSE(point_on_subject(SaliencyMap{}, 400, 200, {50, 50}));
}

TEST(DefaultKeypoints, SitAtFixedFractionsOfTheBox) {
  // The box is x, y, width, height. The left eye lies at 10 + 0.35 × 100 = 45 and 20 + 0.38 × 200
  // = 96, the nose at 0.5 and 0.55 of the box.
  const FaceLandmark points = default_keypoints_on_box({10, 20, 100, 200});
  EXPECT_EQ(points.left_eye, (FacePoint{45, 96}));
  EXPECT_EQ(points.right_eye, (FacePoint{75, 96}));
  EXPECT_EQ(points.nose, (FacePoint{60, 130}));
  EXPECT_EQ(points.left_mouth, (FacePoint{48, 176}));
  EXPECT_EQ(points.right_mouth, (FacePoint{72, 176}));
  // Only the five key points are made up; the optional dense points stay unset.
  EXPECT_FALSE(points.points);
}

FaceEyeResult judged(bool closed, bool on_subject, float x) {
  FaceEyeResult face;
  face.closed = closed;
  face.on_subject = on_subject;
  face.min_open_prob = closed ? 0.05f : 0.9f;
  face.bbox = {x, 0, 10, 10};
  // The regions start at x and x + 5, so an expected region shows which face it came from.
  if (closed) face.closed_regions = {{x, 1, 2, 3}, {x + 5, 1, 2, 3}};
  return face;
}

TEST(SummarizeEyeState, CountsEveryFaceButClosesOnlyOnTheSubject) {
  // The second face is closed but off the subject: it adds to the count of 3, yet no region
  // starting at 100 or 105 may appear.
  const PhotoEyeResults both{{judged(true, true, 0), judged(true, false, 100), judged(false, true, 200)}, 3, 640, 480};
  const bridge::EyeStateResult state = summarize_eye_state(both);
  EXPECT_TRUE(state.has_closed_eyes);
  EXPECT_EQ(state.face_count, 3);
  EXPECT_EQ(state.closed_regions, (std::vector<bridge::ClosedEyeRegion>{{0, 1, 2, 3}, {5, 1, 2, 3}}));
  EXPECT_EQ(state.image_width, 640u);
  EXPECT_EQ(state.image_height, 480u);

  // With the only closed face in the background the flag stays false and the regions stay empty,
  // while both faces are still counted.
  const PhotoEyeResults background_only{{judged(true, false, 0), judged(false, true, 100)}, 2, 640, 480};
  EXPECT_EQ(summarize_eye_state(background_only), (bridge::EyeStateResult{false, 2, {}, 640, 480}));
}

}  // namespace
}  // namespace engine::testing
