// The public face mesh (with irises), eye state and 106-point models as set-up fits them, through the
// engine's own alignment and reading, on real photos: the mesh's eye corners and irises lie on the eyes, open
// eyes read open and the same eyes painted shut or painted over with skin read closed, also through the
// group-photo import, and the 106 points keep the layout the engine reads (mouth corners, nose, eyes, the jaw
// line down each side to the chin).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "face/eyes/face_eye_classification.h"
#include "face/eyes/service.h"
#include "face/landmark/landmark_106.h"
#include "face/mesh/face_mesh_for_face.h"
#include "face/public_models/public_model_bridge_runs.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {
namespace {

constexpr Homography kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

struct Portrait {
  std::string photo;
  Features features;
  float eye_rx;  // half the width and height of the eye opening, for painting it shut
  float eye_ry;
};

std::vector<Portrait> portraits() {
  return {{skimage_photo("astronaut.png"), kAstronautFeatures, 11, 5},
          {facedetect_photo("grace_hopper_512x512.jpg"), kHopperFeatures, 16, 7}};
}

float distance(FacePoint a, FacePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
FacePoint middle(FacePoint a, FacePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

DetectedFace the_face(const Rgb8Image& photo) {
  const auto faces = detect_with_public_detector(photo);
  EXPECT_EQ(faces.size(), 1u) << boxes_of(faces);
  return faces.empty() ? DetectedFace{} : faces[0];
}

TEST(PublicFaceMesh, EyeCornersAndIrisesLieOnTheEyes) {
  ASSERT_TRUE(public_model<ModelKind::face_mesh>("face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx"));
  for (const Portrait& p : portraits()) {
    SCOPED_TRACE(p.photo);
    const Rgb8Image photo = read_real_photo(p.photo);
    const auto mesh = face_mesh_for_face(photo, the_face(photo), kIdentity);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->size(), 478u);
    const Features& f = p.features;
    const float eye_distance = distance(f.left_eye, f.right_eye);
    // Mesh points 33/133 and 362/263 are the corners of the image-left and the image-right eye; 468 and 473
    // the iris centres.
    const struct {
      const char* eye;
      FacePoint truth;
      size_t corner_a, corner_b, iris;
    } eyes[] = {{"image-left eye", f.left_eye, 33, 133, 468}, {"image-right eye", f.right_eye, 362, 263, 473}};
    for (const auto& e : eyes) {
      const FacePoint a = (*mesh)[e.corner_a];
      const FacePoint b = (*mesh)[e.corner_b];
      EXPECT_LE(distance(middle(a, b), e.truth), f.tolerance) << e.eye << " corners' middle";
      EXPECT_LE(distance((*mesh)[e.iris], e.truth), f.tolerance) << e.eye << " iris";
      const float width = distance(a, b);
      EXPECT_GT(width, 0.3f * eye_distance) << e.eye << " width";
      EXPECT_LT(width, 0.7f * eye_distance) << e.eye << " width";
    }
  }
}

TEST(PublicEyeState, OpenEyesReadOpenAndEyesPaintedShutReadClosed) {
  const auto mesh = public_model<ModelKind::face_mesh>("face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx");
  const auto classifier =
      public_model<ModelKind::eye_classifier>("eye_classifier", "eye_detection/eye_state_detection.qdq.U8S8.onnx");
  ASSERT_TRUE(mesh && classifier);
  const EyeModels models{*classifier, mesh.get()};
  for (const Portrait& p : portraits()) {
    const Rgb8Image open = read_real_photo(p.photo);
    const std::vector<FacePoint> eyes = {p.features.left_eye, p.features.right_eye};
    const Rgb8Image shut = with_eyes_painted_shut(open, eyes, p.eye_rx, p.eye_ry);
    const Rgb8Image over = with_eyes_painted_over(open, eyes, p.eye_rx, p.eye_ry);
    const Rgb8Image over_mirrored = mirrored(over);
    for (const auto& [name, photo, closed] :
         {std::tuple{"open", &open, false}, std::tuple{"shut", &shut, true}, std::tuple{"painted over", &over, true},
          std::tuple{"painted over, mirrored", &over_mirrored, true}}) {
      SCOPED_TRACE(p.photo + " " + name);
      const FaceEyeResult result = classify_face_eyes(0, the_face(*photo), *photo, {}, kDefaultClosedThreshold,
                                                      photo->width, photo->height, nullptr, models);
      ASSERT_TRUE(result.min_open_prob);
      EXPECT_EQ(result.closed, closed) << "lower open probability " << *result.min_open_prob;
      EXPECT_EQ(*result.min_open_prob > 0.5f, !closed) << *result.min_open_prob;
      EXPECT_EQ(result.closed_regions.size(), closed ? 2u : 0u);
    }
  }
}

// A photo for the import and, for each face on it, whether its eyes were painted shut or over.
struct EyePhoto {
  std::string name;
  Rgb8Image image;
  std::vector<std::pair<FaceBox, bool>> faces;
};

// The astronaut and Grace Hopper: open; painted shut; painted over with skin, as they are, mirrored, at 0.6
// and at double size; and a group shot of six, four of them painted over.
std::vector<EyePhoto> eye_photos() {
  std::vector<EyePhoto> photos;
  std::vector<Rgb8Image> painted;
  for (const Portrait& p : portraits()) {
    const Rgb8Image open = read_real_photo(p.photo);
    const std::vector<FacePoint> eyes = {p.features.left_eye, p.features.right_eye};
    const Rgb8Image over = with_eyes_painted_over(open, eyes, p.eye_rx, p.eye_ry);
    const FaceBox face = the_face(open).box;
    photos.push_back({p.photo + " open", open, {{face, false}}});
    const Rgb8Image shut = with_eyes_painted_shut(open, eyes, p.eye_rx, p.eye_ry);
    photos.push_back({p.photo + " painted shut", shut, {{face, true}}});
    photos.push_back({p.photo + " painted over", over, {{face, true}}});
    photos.push_back({p.photo + " painted over, mirrored", mirrored(over), {{mirrored_box(face, open.width), true}}});
    for (const float f : {0.6f, 2.0f}) {
      const std::string name = fmt::format("{} painted over at {}", p.photo, f);
      photos.push_back({name, scaled(over, f), {{scaled_box(face, f), true}}});
    }
    painted.push_back(over);
  }
  const Portraits open;
  const Portraits over(painted[0], painted[1]);
  const GroupShot shot = compose_group_shot(
      2400, 1000,
      {{&open.astronaut, open.astronaut_face, 40, 300, 400}, {&over.astronaut, over.astronaut_face, 420, 100, 320},
       {&over.hopper, over.hopper_face, 760, 500, 216},
       {&over.astronaut_mirrored, over.astronaut_mirrored_face, 1100, 200, 256},
       {&open.hopper, open.hopper_face, 1450, 300, 400}, {&over.hopper, over.hopper_face, 1850, 150, 720}});
  const std::vector<bool> shot_painted = {false, true, true, true, false, true};
  EyePhoto group{"group shot", shot.image, {}};
  for (size_t i = 0; i < shot.faces.size(); ++i) group.faces.push_back({shot.faces[i], shot_painted[i]});
  photos.push_back(std::move(group));
  return photos;
}

TEST(PublicEyeState, TheImportMarksFacesWithEyesPaintedShutOrOverClosed) {
  load_public_face_models();
  const std::vector<EyePhoto> photos = eye_photos();
  TempFolder folder;
  std::vector<Rgb8Image> images;
  for (const EyePhoto& photo : photos) images.push_back(photo.image);
  const auto imported = run_group_photo_import(write_jpegs(folder, images), true);
  ASSERT_TRUE(imported) << imported.error();
  const bridge::OgpImportPipelineBatchOutput& output = *imported;
  ASSERT_EQ(output.image_results.size(), photos.size());
  ASSERT_EQ(output.eye_results.size(), photos.size());
  for (size_t i = 0; i < photos.size(); ++i) {
    const auto& faces = output.image_results[i].faces;
    const bridge::OgpEyeBatchOutput& eyes = output.eye_results[i];
    ASSERT_EQ(eyes.closed_per_face.size(), faces.size()) << photos[i].name;
    ASSERT_EQ(eyes.min_open_per_face.size(), faces.size()) << photos[i].name;
    for (size_t person = 0; person < photos[i].faces.size(); ++person) {
      SCOPED_TRACE(fmt::format("{}, face {}", photos[i].name, person));
      const auto& [truth, painted] = photos[i].faces[person];
      const DetectedFace* face = face_on(faces, truth);
      ASSERT_NE(face, nullptr) << boxes_of(faces);
      const auto index = static_cast<size_t>(face - faces.data());
      ASSERT_TRUE(eyes.min_open_per_face[index]);
      EXPECT_EQ(eyes.closed_per_face[index], painted) << "lower open probability " << *eyes.min_open_per_face[index];
    }
  }
}

FacePoint mean_of(const std::vector<FacePoint>& points, std::initializer_list<size_t> indices) {
  FacePoint sum{0, 0};
  for (size_t i : indices) sum = {sum.x + points[i].x, sum.y + points[i].y};
  return {sum.x / static_cast<float>(indices.size()), sum.y / static_cast<float>(indices.size())};
}

TEST(PublicLandmark106, PointsKeepTheLayoutTheEngineReads) {
  const auto model = public_model<ModelKind::landmark_106>("landmark_106", "antelopev2/2d106det_fp16.onnx");
  ASSERT_TRUE(model);
  for (const Portrait& p : portraits()) {
    SCOPED_TRACE(p.photo);
    const Rgb8Image photo = read_real_photo(p.photo);
    const auto points = align_face_from_landmark106(*model, photo, the_face(photo));
    ASSERT_TRUE(points) << points.error().text();
    ASSERT_EQ(points->size(), 106u);
    const Features& f = p.features;
    const float t = f.tolerance;
    EXPECT_LE(distance(mean_of(*points, {33, 35, 39, 40}), f.left_eye), t) << "eye 33-42";
    EXPECT_LE(distance(mean_of(*points, {87, 89, 93, 94}), f.right_eye), t) << "eye 87-96";
    EXPECT_LE(distance((*points)[52], f.left_mouth), t) << "mouth corner 52";
    EXPECT_LE(distance((*points)[61], f.right_mouth), t) << "mouth corner 61";
    // 86 is the nose point of the five-point convention: on the nose's ridge, halfway from the eye line to the
    // mouth corners of a face seen straight on, above the tip itself.
    const FacePoint nose = (*points)[86];
    const float eye_line = (f.left_eye.y + f.right_eye.y) / 2;
    const float mouth_line = (f.left_mouth.y + f.right_mouth.y) / 2;
    EXPECT_LE(std::abs(nose.x - f.nose.x), t) << "nose 86 off the ridge";
    EXPECT_NEAR((nose.y - eye_line) / (mouth_line - eye_line), 0.49f, 0.1f) << "nose 86 at " << nose.y;
    EXPECT_LT(nose.y, f.nose.y) << "nose 86 below the tip";
    EXPECT_LT((*points)[35].y, (*points)[40].y) << "upper lid above the lower";
    // The jaw line from each temple down to the chin: each step lower or level, on its own side of the nose.
    const std::vector<std::vector<size_t>> sides = {{1, 9, 10, 11, 12, 13, 14, 15, 16, 2, 3, 4, 5, 6, 7, 8, 0},
                                                    {17, 25, 26, 27, 28, 29, 30, 31, 32, 18, 19, 20, 21, 22, 23, 24, 0}};
    for (size_t s = 0; s < sides.size(); ++s) {
      for (size_t k = 0; k + 1 < sides[s].size(); ++k) {
        const FacePoint here = (*points)[sides[s][k]];
        EXPECT_LE(here.y, (*points)[sides[s][k + 1]].y + 1) << "jaw point " << sides[s][k];
        EXPECT_EQ(here.x < f.nose.x, s == 0) << "jaw point " << sides[s][k] << " on the wrong side";
      }
    }
    EXPECT_GT((*points)[0].y, f.left_mouth.y + 0.3f * distance(f.left_mouth, f.right_mouth)) << "chin below the mouth";
  }
}

}  // namespace
}  // namespace engine::testing
