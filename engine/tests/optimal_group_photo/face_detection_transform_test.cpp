/*
 * Checks that scaling and shifting a detected face carry its box, its five points and its dense
 * points along together, while score and yaw survive a scaling.
 */
#include "optimal_group_photo/face_detection_transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Every point has its own coordinates, so a swapped axis or a mixed-up field shows in the results.
DetectedFace face_with_all_points() {
  DetectedFace face;
  face.box = {10, 20, 30, 40};
  face.score = 0.9f;
  face.yaw_deg = 12.0f;
  face.landmarks =
      FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::vector<FacePoint>(106, FacePoint{11, 12})};
  return face;
}

TEST(FaceDetectionTransform, ScaleMultipliesEachAxis) {
  const DetectedFace scaled = scale_face_detection(face_with_all_points(), 2.0f, 0.5f);
  EXPECT_EQ(scaled.box, (FaceBox{20, 10, 60, 20}));
  EXPECT_EQ(scaled.score, 0.9f);
  EXPECT_EQ(scaled.yaw_deg, 12.0f);
  ASSERT_TRUE(scaled.landmarks.has_value());
  EXPECT_EQ(scaled.landmarks->left_eye, (FacePoint{2, 1}));
  EXPECT_EQ(scaled.landmarks->right_mouth, (FacePoint{18, 5}));
  EXPECT_EQ(scaled.landmarks->points, std::vector<FacePoint>(106, FacePoint{22, 6}));
}

// The box is x, y, width, height, so only its first two values move: 20 − 30 = −10. Results are
// not clamped at zero.
TEST(FaceDetectionTransform, ShiftMovesPointsButNotSizes) {
  const DetectedFace shifted = shift_face_detection(face_with_all_points(), 5.0f, 30.0f);
  EXPECT_EQ(shifted.box, (FaceBox{5, -10, 30, 40}));
  EXPECT_EQ(shifted.landmarks->nose, (FacePoint{0, -24}));
  EXPECT_EQ(shifted.landmarks->points, std::vector<FacePoint>(106, FacePoint{6, -18}));
}

// Absent landmarks must stay absent, not turn into points at zero.
TEST(FaceDetectionTransform, FaceWithoutLandmarksKeepsNone) {
  DetectedFace face;
  face.box = {1, 1, 2, 2};
  EXPECT_FALSE(scale_face_detection(face, 2, 2).landmarks.has_value());
  EXPECT_EQ(shift_face_detection(face, 1, 1).box, (FaceBox{0, 0, 2, 2}));
}

}  // namespace
}  // namespace engine
