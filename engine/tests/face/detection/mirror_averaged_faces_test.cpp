// The mean of a photo's detections and its mirror image's: a photo and its mirrored copy end with one set
// of points, mirrored; faces the mirror does not find stay as they are.
#include <gtest/gtest.h>

#include <vector>

#include "face/detection/mirror_averaged_faces.h"

namespace engine::testing {
namespace {

constexpr uint32_t kWidth = 200;

DetectedFace face_at(float x, float eye_shift, float score) {
  DetectedFace face;
  face.box = {x, 40, 50, 60};
  face.score = score;
  face.landmarks = FaceLandmark{{x + 15 + eye_shift, 60}, {x + 35 + eye_shift, 61}, {x + 25, 75},
                                {x + 17, 88},             {x + 33, 89},             std::nullopt};
  return face;
}

void expect_near(const FacePoint& a, const FacePoint& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

void expect_same(const DetectedFace& a, const DetectedFace& b) {
  EXPECT_NEAR(a.box.x, b.box.x, 1e-3f);
  EXPECT_NEAR(a.box.width, b.box.width, 1e-3f);
  EXPECT_NEAR(a.score, b.score, 1e-6f);
  ASSERT_TRUE(a.landmarks && b.landmarks);
  expect_near(a.landmarks->left_eye, b.landmarks->left_eye, "left eye");
  expect_near(a.landmarks->right_eye, b.landmarks->right_eye, "right eye");
  expect_near(a.landmarks->nose, b.landmarks->nose, "nose");
  expect_near(a.landmarks->left_mouth, b.landmarks->left_mouth, "left mouth");
  expect_near(a.landmarks->right_mouth, b.landmarks->right_mouth, "right mouth");
}

TEST(MirrorAveragedFaces, APhotoAndItsMirrorEndWithMirroredPoints) {
  // What the detector finds in the photo and in its mirror differs by a few pixels, eyes most.
  const DetectedFace in_photo = face_at(20, 0, 0.9f);
  const DetectedFace in_mirror = face_at(kWidth - 20 - 50 + 3, -4, 0.7f);
  const auto photo = average_with_mirror_faces({in_photo}, {in_mirror}, kWidth);
  const auto mirror = average_with_mirror_faces({in_mirror}, {in_photo}, kWidth);
  ASSERT_EQ(photo.size(), 1u);
  ASSERT_EQ(mirror.size(), 1u);
  expect_same(mirrored_face(photo[0], kWidth), mirror[0]);
  EXPECT_NEAR(photo[0].score, 0.8f, 1e-6f);
  EXPECT_NEAR(photo[0].box.x, 18.5f, 1e-3f) << "halfway to the mirror's box, mirrored back";
}

TEST(MirrorAveragedFaces, FacesWithoutAMatchAreKeptAndEachMatchServesOneFace) {
  const DetectedFace left = face_at(10, 0, 0.9f);
  const DetectedFace twin = face_at(12, 0, 0.8f);  // overlaps `left`: only one of them takes the match
  const DetectedFace right = face_at(140, 0, 0.9f);
  const auto averaged = average_with_mirror_faces({left, twin, right}, {mirrored_face(left, kWidth)}, kWidth);
  ASSERT_EQ(averaged.size(), 3u);
  expect_same(averaged[0], left);
  expect_same(averaged[1], twin);
  expect_same(averaged[2], right);
  DetectedFace pointless = right;
  pointless.landmarks.reset();
  const auto kept = average_with_mirror_faces({pointless}, {mirrored_face(face_at(141, 0, 0.5f), kWidth)}, kWidth);
  EXPECT_EQ(kept[0], pointless) << "a face without points is not mixed with one that has them";
}

TEST(MirrorAveragedFaces, MirroredImageReversesEachRow) {
  const Rgb8Image image{3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}};
  const Rgb8Image mirror = mirrored_rgb8(image);
  EXPECT_EQ(mirror.pixels, (std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3, 16, 17, 18, 13, 14, 15, 10, 11, 12}));
  EXPECT_EQ(mirrored_rgb8(mirror).pixels, image.pixels);
}

}  // namespace
}  // namespace engine::testing
