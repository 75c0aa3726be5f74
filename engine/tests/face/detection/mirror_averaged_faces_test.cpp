// The mean of a photo's detections and its mirror image's: a photo and its mirrored copy end with one set
// of points, mirrored; faces the mirror does not find stay as they are; the mirror's detector input is the
// photo's, reversed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "face/detection/contract_detector.h"
#include "face/detection/face_detection.h"
#include "face/detection/mirror_averaged_faces.h"
#include "face/detection/painted_photo.h"
#include "models/model_runtime_fixture.h"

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

void expect_near(const FacePoint& a, const FacePoint& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

void expect_same(const DetectedFace& a, const DetectedFace& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.box.x, b.box.x, tolerance);
  EXPECT_NEAR(a.box.y, b.box.y, tolerance);
  EXPECT_NEAR(a.box.width, b.box.width, tolerance);
  EXPECT_NEAR(a.box.height, b.box.height, tolerance);
  EXPECT_NEAR(a.score, b.score, 1e-5f);
  ASSERT_TRUE(a.landmarks && b.landmarks);
  expect_near(a.landmarks->left_eye, b.landmarks->left_eye, tolerance, "left eye");
  expect_near(a.landmarks->right_eye, b.landmarks->right_eye, tolerance, "right eye");
  expect_near(a.landmarks->nose, b.landmarks->nose, tolerance, "nose");
  expect_near(a.landmarks->left_mouth, b.landmarks->left_mouth, tolerance, "left mouth");
  expect_near(a.landmarks->right_mouth, b.landmarks->right_mouth, tolerance, "right mouth");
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

// The image mirrored left to right, the reference for the mirrored detector input.
Rgb8Image mirrored(const Rgb8Image& image) {
  Rgb8Image mirror{image.width, image.height, std::vector<uint8_t>(image.pixels.size())};
  for (size_t y = 0; y < image.height; ++y) {
    for (size_t x = 0; x < image.width; ++x) {
      const size_t from = (y * image.width + (image.width - 1 - x)) * 3;
      std::copy_n(image.pixels.begin() + from, 3, mirror.pixels.begin() + (y * image.width + x) * 3);
    }
  }
  return mirror;
}

// Noise with no left-right symmetry, so that any column out of place shows.
Rgb8Image noise(uint32_t w, uint32_t h) {
  Rgb8Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
  uint32_t state = w * 2654435761u + h;
  for (uint8_t& v : image.pixels) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(state >> 24);
  }
  return image;
}

// Landscape photos fill the rows; portrait ones sit between paddings, and with an odd resized width the
// right padding is one column wider than the left, so only the photo's own columns may be reversed.
TEST(MirrorAveragedFaces, MirroredInputIsTheInputOfTheMirroredImage) {
  const std::pair<uint32_t, uint32_t> sizes[] = {{200, 100}, {100, 203}, {481, 960}, {333, 1000}, {640, 640}, {7, 5}};
  for (const auto& [w, h] : sizes) {
    const Rgb8Image photo = noise(w, h);
    const auto input = letterbox_as_rgba_f32(photo);
    const auto expected = letterbox_as_rgba_f32(mirrored(photo));
    ASSERT_TRUE(input && expected);
    const LetterboxedInput mirror = mirrored_letterboxed_input(*input);
    EXPECT_EQ(mirror.width, w);
    EXPECT_EQ(mirror.height, h);
    EXPECT_EQ(mirror.geometry.pad_x, expected->geometry.pad_x);
    EXPECT_EQ(mirror.geometry.new_width, expected->geometry.new_width);
    // The resampler's sums for a column and its mirror image add the same terms in another order.
    float worst = 0;
    size_t moved = 0;
    for (size_t i = 0; i < kLetterboxTensorSize; ++i) {
      worst = std::max(worst, std::fabs(mirror.tensor[i] - expected->tensor[i]));
      moved += std::fabs(mirror.tensor[i] - input->tensor[i]) > 1e-3f;
    }
    EXPECT_LT(worst, 1e-4f) << w << "x" << h;
    EXPECT_GT(moved, 0u) << w << "x" << h << ": the photo's own input came back";
  }
}

class MirrorAveragedDetection : public ModelRuntimeTest {};

// Blocks the contract detector reports, its boxes lopsided about their anchors: on their own the photo's and
// the mirrored copy's detections are not mirror images of each other, averaged they are.
TEST_F(MirrorAveragedDetection, APhotoAndItsMirroredCopyGiveMirroredFaces) {
  const auto model = load_contract_detector("face_detection.onnx");
  ASSERT_TRUE(model);
  const std::pair<uint32_t, uint32_t> sizes[] = {{481, 960}, {900, 500}, {640, 640}};
  for (const auto& [w, h] : sizes) {
    Rgb8Image photo = black(w, h);
    paint_white(photo, w / 5 + 3, h / 3 + 1, 27, 27);
    paint_grey(photo, (w * 3) / 5 + 5, h / 2 + 7, 31, 31, 220);
    const auto faces = detect_faces_once_mirror_averaged_rgb8(*model, photo, 0.3f);
    const auto mirror_faces = detect_faces_once_mirror_averaged_rgb8(*model, mirrored(photo), 0.3f);
    ASSERT_TRUE(faces && mirror_faces);
    ASSERT_GE(faces->size(), 2u) << w << "x" << h;
    ASSERT_EQ(mirror_faces->size(), faces->size()) << w << "x" << h;
    const auto single = detect_faces_once_rgb8(*model, photo, w, h, 0.3f);
    ASSERT_TRUE(single);
    for (const DetectedFace& face : *faces) {
      const DetectedFace expected = mirrored_face(face, w);
      const auto match = std::ranges::min_element(*mirror_faces, {}, [&](const DetectedFace& f) {
        return std::fabs(f.box.x - expected.box.x) + std::fabs(f.box.y - expected.box.y);
      });
      expect_same(expected, *match, 1e-2f);
    }
    EXPECT_NE(*single, *faces) << w << "x" << h << ": the mirror's pass changed nothing";
  }
  EXPECT_FALSE(detect_faces_once_mirror_averaged_rgb8(*model, Rgb8Image{4, 4, std::vector<uint8_t>(47)}, 0.3f));
}

}  // namespace
}  // namespace engine::testing
