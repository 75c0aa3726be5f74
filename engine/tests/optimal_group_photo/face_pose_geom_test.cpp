// Head-pose severities on given points: yaw and roll from the five detector points, pitch from the 106
// points when there are exactly 106, and the writing of all three into a face.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "optimal_group_photo/face_pose_geom.h"

namespace engine::testing {
namespace {

FaceLandmark five_points(FacePoint eye_a, FacePoint eye_b, FacePoint nose, FacePoint mouth_a, FacePoint mouth_b) {
  return {eye_a, eye_b, nose, mouth_a, mouth_b, std::nullopt};
}

// Eyes 60 pixels apart on a level line, mouth 60 pixels below, nose given.
FaceLandmark level_face(FacePoint nose) { return five_points({100, 100}, {160, 100}, nose, {110, 160}, {150, 160}); }

void expect_severity(std::optional<float> actual, std::optional<float> expected, const char* what) {
  if (!expected) {
    EXPECT_FALSE(actual) << what << " is " << actual.value_or(0.0f);
    return;
  }
  ASSERT_TRUE(actual) << what << " is empty";
  EXPECT_NEAR(*actual, *expected, 1e-3f) << what;
}

void expect_pose(const HeadPose& actual, const HeadPose& expected) {
  expect_severity(actual.pitch, expected.pitch, "pitch");
  expect_severity(actual.yaw, expected.yaw, "yaw");
  expect_severity(actual.roll, expected.roll, "roll");
}

struct PoseCase {
  std::string name;
  FaceLandmark landmark;
  HeadPose expected;  // pitch, yaw, roll
};

// tan(8°) × 60: an eye line tilted 8 degrees. Its noses lie on the perpendicular through the eyes' middle,
// so the face is not turned.
constexpr float kEightDegreeRise = 8.4325f;
// The share of the nose's offset along the eye line that yaw reads.
constexpr float kShare = 0.35f;

TEST(HeadPoseTest, FivePointTable) {
  const std::vector<PoseCase> cases{
      {"frontal", level_face({130, 130}), {std::nullopt, 0.0f, 0.0f}},
      {"turned about 15 degrees: the nose 0.27 eye distances off, no side face", level_face({146.2f, 130}),
       {std::nullopt, 0.0f, 0.0f}},
      {"turned far aside: the nose by the far eye", level_face({157, 130}), {std::nullopt, kShare * 0.45f / 0.15f, 0.0f}},
      {"turned and tilted: a turned face has no roll",
       five_points({100, 100}, {160, 115}, {150, 140}, {110, 160}, {150, 170}),
       {std::nullopt, kShare * (3600.0f / 3825.0f - 0.5f) / 0.15f, 0.0f}},
      {"tilted with the mouth following", five_points({100, 100}, {160, 115}, {130, 130}, {110, 160}, {150, 170}),
       {std::nullopt, 0.0f, 14.036243f / 11.0f}},
      {"tilted eyes, mouth line far off", five_points({100, 100}, {160, 115}, {130, 130}, {110, 150}, {150, 180}),
       {std::nullopt, 0.0f, 0.0f}},
      {"tilted eyes, mouth corners too close for a line",
       five_points({100, 100}, {160, 115}, {130, 130}, {128, 165}, {132, 165}),
       {std::nullopt, 0.0f, 14.036243f / 11.0f}},
      {"nose near one eye on the eye line: yaw 1", level_face({152.2f, 100}), {std::nullopt, 1.0f, 0.0f}},
      {"same sideways offset with the nose well below: no yaw", level_face({152.2f, 130}), {std::nullopt, 0.0f, 0.0f}},
      {"eyes 5 pixels apart on a steep line: pitch only, whatever their angle and the nose's side",
       five_points({100, 100}, {104, 103}, {102, 116.5f}, {100, 160}, {104, 163}),
       {(0.49f - 0.25f) / 0.17f, std::nullopt, std::nullopt}},
      {"up", level_face({130, 115}), {1.412f, 0.0f, 0.0f}},
      {"down", level_face({130, 145}), {-1.529f, 0.0f, 0.0f}},
      {"neutral band at tp 0.5", level_face({130, 130}), {std::nullopt, 0.0f, 0.0f}},
      {"severity below 1 at tp 0.35", level_face({130, 121}), {std::nullopt, 0.0f, 0.0f}},
      {"severity below 1 at tp 0.62", level_face({130, 137.2f}), {std::nullopt, 0.0f, 0.0f}},
      {"eye line tilted 8 degrees, nose high",
       five_points({100, 100}, {160, 100 + kEightDegreeRise}, {127.892f, 119.216f}, {110, 160},
                   {150, 160 + kEightDegreeRise}),
       {std::nullopt, 0.0f, 0.0f}},
      {"eye line tilted 8 degrees, nose low",
       five_points({100, 100}, {160, 100 + kEightDegreeRise}, {123.676f, 149.216f}, {110, 160},
                   {150, 160 + kEightDegreeRise}),
       {std::nullopt, 0.0f, 0.0f}},
      {"slightly turned face with a high nose: no side face and no pitch", level_face({140, 115}),
       {std::nullopt, 0.0f, 0.0f}},
      {"mouth within 8 pixels of the eyes", five_points({100, 100}, {160, 100}, {130, 100.5f}, {110, 105}, {150, 105}),
       {std::nullopt, 0.0f, 0.0f}},
  };
  for (const PoseCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_pose(estimate_head_pose(c.landmark), c.expected);
  }
}

TEST(HeadPoseTest, SeverityIsExactlyOneAtThePitchThresholds) {
  // Eyes on y = 0, mouth on y = 100: the nose's y over 100 is tp, exact in single precision.
  const auto pitch_at = [](float nose_y) {
    return estimate_head_pose(five_points({100, 0}, {160, 0}, {130, nose_y}, {110, 100}, {150, 100})).pitch;
  };
  EXPECT_EQ(pitch_at(32), 1.0f);
  EXPECT_EQ(pitch_at(66), -1.0f);
  EXPECT_FALSE(pitch_at(33));
  EXPECT_FALSE(pitch_at(65));
}

// Ten points around a centre whose offsets cancel exactly.
constexpr std::array<FacePoint, 10> kContourOffsets{
    {{-5, 0}, {5, 0}, {-4, -2}, {4, 2}, {-4, 2}, {4, -2}, {-2, -3}, {2, 3}, {-2, 3}, {2, -3}}};

struct DensePoints {
  FacePoint contour_a;
  FacePoint contour_b;
  FacePoint mouth_52;
  FacePoint mouth_61;
  FacePoint nose_86;
};

// 106 points placed where pitch reads them; every other point far away, so a wrong index shows.
std::vector<FacePoint> dense_points(const DensePoints& d, size_t count = 106) {
  std::vector<FacePoint> points(106, FacePoint{900, 900});
  for (size_t k = 0; k < 10; ++k) {
    points[kEyeContourA[k]] = {d.contour_a.x + kContourOffsets[k].x, d.contour_a.y + kContourOffsets[k].y};
    points[kEyeContourB[k]] = {d.contour_b.x + kContourOffsets[k].x, d.contour_b.y + kContourOffsets[k].y};
  }
  points[52] = d.mouth_52;
  points[61] = d.mouth_61;
  points[86] = d.nose_86;
  points.resize(count, FacePoint{900, 900});
  return points;
}

FaceLandmark with_dense(FaceLandmark landmark, std::vector<FacePoint> points) {
  landmark.points = std::move(points);
  return landmark;
}

TEST(HeadPoseTest, DensePointTable) {
  // The five points are turned far aside (nose by the far eye) with the nose at the neutral height.
  const FaceLandmark turned = level_face({157, 130});
  const DensePoints head_up{{100, 100}, {160, 100}, {110, 160}, {150, 160}, {130, 115}};
  const DensePoints swapped{{160, 100}, {100, 100}, {150, 160}, {110, 160}, {130, 115}};
  const DensePoints head_down{{100, 100}, {160, 100}, {110, 160}, {150, 160}, {130, 145}};
  const float yaw = kShare * 0.45f / 0.15f;
  const std::vector<PoseCase> cases{
      {"pitch from the 106 points, yaw and roll from the five", with_dense(turned, dense_points(head_up)),
       {1.412f, yaw, 0.0f}},
      {"head down from the 106 points", with_dense(turned, dense_points(head_down)), {-1.529f, yaw, 0.0f}},
      {"contour B left of contour A: eyes swapped, eye line still left to right",
       with_dense(turned, dense_points(swapped)), {1.412f, yaw, 0.0f}},
      {"105 points are ignored", with_dense(turned, dense_points(head_up, 105)), {std::nullopt, yaw, 0.0f}},
      {"107 points are ignored", with_dense(turned, dense_points(head_up, 107)), {std::nullopt, yaw, 0.0f}},
      {"ignored list: pitch from the five points", with_dense(level_face({130, 145}), dense_points(head_up, 50)),
       {-1.529f, 0.0f, 0.0f}},
  };
  for (const PoseCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_pose(estimate_head_pose(c.landmark), c.expected);
  }
}

TEST(HeadPoseTest, EyeContourCentroidIsTheMeanOfItsTenPoints) {
  std::vector<FacePoint> points;
  for (int k = 0; k < 106; ++k) points.push_back({static_cast<float>(k), static_cast<float>(2 * k)});
  EXPECT_EQ(eye_contour_centroid(points, kEyeContourA), (FacePoint{37.5f, 75.0f}));
  EXPECT_EQ(eye_contour_centroid(points, kEyeContourB), (FacePoint{91.5f, 183.0f}));
}

TEST(HeadPoseTest, WritesAllThreeFieldsTogether) {
  DetectedFace face;
  face.box = {90, 90, 80, 80};
  face.landmarks = level_face({130, 130});
  face.pitch_deg = 5.0f;  // left from an earlier run: the frontal face has no pitch
  face.yaw_deg = 5.0f;
  write_head_pose(face);
  EXPECT_FALSE(face.pitch_deg);
  EXPECT_EQ(face.yaw_deg, 0.0f);
  EXPECT_EQ(face.roll_deg, 0.0f);
}

TEST(HeadPoseTest, FaceWithoutLandmarksKeepsItsFields) {
  DetectedFace face;
  face.box = {90, 90, 80, 80};
  write_head_pose(face);
  EXPECT_FALSE(face.pitch_deg);
  EXPECT_FALSE(face.yaw_deg);
  EXPECT_FALSE(face.roll_deg);
  face.roll_deg = 2.0f;
  write_head_pose(face);
  EXPECT_EQ(face.roll_deg, 2.0f);
}

}  // namespace
}  // namespace engine::testing
