// The face-mesh points of a detected face in photo space, on the contract face-mesh model: it spreads the
// eyes by the red share of the aligned crop, so the points tell which part of the photo was aligned.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "eye_detection/eye_test_support.h"
#include "face/mesh/face_mesh_for_face.h"
#include "face/recognition/arcface_template.h"
#include "models/registry/loaded_models.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr Homography kIdentityH{1, 0, 0, 0, 1, 0, 0, 0, 1};

// Key points at half the scale of the 256-pixel template, shifted by `origin`: the crop shows the photo
// from `origin` on at twice the size, so a crop point p sits at p / 2 + origin in the photo.
DetectedFace face_at(FacePoint origin) {
  const FivePointTemplate t = arcface_template_for(256);
  auto photo = [&](size_t i) { return FacePoint{t[i].x / 2 + origin.x, t[i].y / 2 + origin.y}; };
  DetectedFace face;
  face.box = {origin.x, origin.y, 128, 128};
  face.landmarks = FaceLandmark{photo(0), photo(1), photo(2), photo(3), photo(4), std::nullopt};
  return face;
}

// Red under the face at (100, 50), black under the face at (400, 200).
Rgb8Image two_face_photo() { return patched_photo(600, 400, kBlack, {{90, 40, 150, 150, kRed}}); }

void expect_point(const std::vector<FacePoint>& points, size_t index, FacePoint expected) {
  EXPECT_NEAR(points[index].x, expected.x, 2e-3) << "point " << index;
  EXPECT_NEAR(points[index].y, expected.y, 2e-3) << "point " << index;
}

class FaceMeshForFace : public EyeModelTest {};

TEST_F(FaceMeshForFace, MapsThePointsOfTheAlignedCropBackIntoThePhoto) {
  load_eye_model("face_mesh", "face_mesh.onnx");
  const Rgb8Image photo = two_face_photo();

  // A red crop spreads the first eye: corner 362 at crop (150, 110), corner 263 at (190, 110), lid 374 at
  // (170, 104); the points off the eyes sit at crop (128, 128).
  const auto red = face_mesh_for_face(photo, face_at({100, 50}), kIdentityH);
  ASSERT_TRUE(red);
  ASSERT_EQ(red->size(), 478u);
  expect_point(*red, 362, {175, 105});
  expect_point(*red, 263, {195, 105});
  expect_point(*red, 374, {185, 102});
  expect_point(*red, 0, {164, 114});

  // A black crop collapses the eyes onto their centres.
  const auto black = face_mesh_for_face(photo, face_at({400, 200}), kIdentityH);
  ASSERT_TRUE(black);
  expect_point(*black, 362, {485, 255});
  expect_point(*black, 263, {485, 255});
  expect_point(*black, 33, {443, 255});
  expect_point(*black, 477, {464, 264});
}

TEST_F(FaceMeshForFace, TakesThePhotoPointsThroughTheCallersTransform) {
  load_eye_model("face_mesh", "face_mesh.onnx");
  const Rgb8Image photo = two_face_photo();
  // Photo point 362 is (175, 105), point 0 is (164, 114).
  const struct {
    Homography h;
    FacePoint p362;
    FacePoint p0;
  } cases[] = {
      {{2, 0, 10, 0, 1, -5, 0, 0, 1}, {360, 100}, {338, 109}},
      {{1, 0, 0, 0, 1, 0, 0, 0, 2}, {87.5f, 52.5f}, {82, 57}},
      {{1, 0, 0, 0, 1, 0, 0.01f, 0, -0.75f}, {175, 105}, {164 / 0.89f, 114 / 0.89f}},
      // W = 0: the point is not divided.
      {{1, 0, 0, 0, 1, 0, 0, 0, 0}, {175, 105}, {164, 114}},
  };
  for (const auto& c : cases) {
    const auto points = face_mesh_for_face(photo, face_at({100, 50}), c.h);
    ASSERT_TRUE(points);
    expect_point(*points, 362, c.p362);
    expect_point(*points, 0, c.p0);
  }
}

TEST(ApplyHomography, DividesByWOnlyWhenItIsNotVanishing) {
  const struct {
    Homography h;
    FacePoint in;
    FacePoint out;
  } cases[] = {
      {kIdentityH, {3, 4}, {3, 4}},
      {{0, 1, 0, 1, 0, 0, 0, 0, 1}, {3, 4}, {4, 3}},
      {{1, 0, 1, 0, 1, 2, 0, 0, 4}, {3, 4}, {1, 1.5f}},
      {{1, 0, 0, 0, 1, 0, 1, 0, 0}, {-2, 4}, {1, -2}},          // W = −2
      {{1, 0, 0, 0, 1, 0, 0, 0, 1e-8f}, {3, 4}, {3, 4}},        // |W| = 1e-8: not divided
      {{1, 0, 0, 0, 1, 0, 0, 0, 2e-8f}, {3, 4}, {1.5e8f, 2e8f}},  // just above: divided
  };
  for (const auto& c : cases) {
    const FacePoint p = apply_homography(c.h, c.in);
    EXPECT_FLOAT_EQ(p.x, c.out.x);
    EXPECT_FLOAT_EQ(p.y, c.out.y);
  }
}

TEST(InverseOrIdentity, FallsBackToTheIdentityWithAWarningForASingularMatrix) {
  LogCapture log;
  const AffineMatrix inverse = inverse_or_identity({2, 0, -200, 0, 2, -100});
  const AffineMatrix expected{0.5f, 0, 100, 0, 0.5f, 50};
  for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(inverse[i], expected[i]) << i;
  EXPECT_TRUE(log.lines_containing("仿射变换矩阵接近奇异").empty());

  EXPECT_EQ(inverse_or_identity({1e-6f, 0, 5, 0, 1e-6f, 7}), (AffineMatrix{1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(log.lines_containing("[WARN] vexilo_ai_native::utils::affine_transform - 仿射变换矩阵接近奇异，使用单位矩阵")
                .size(),
            1u);
}

// The slot of the loaded face mesh, for entries registered by hand.
std::shared_ptr<SlotModel> loaded_face_mesh() { return get_loaded_model_as<ModelKind::face_mesh>("face_mesh"); }

TEST_F(FaceMeshForFace, GivesNothingWhenTheFaceOrTheModelFails) {
  const Rgb8Image photo = two_face_photo();
  const DetectedFace good = face_at({100, 50});
  DetectedFace no_keypoints = good;
  no_keypoints.landmarks.reset();
  DetectedFace same_points = good;
  const FacePoint p{150, 100};
  same_points.landmarks = FaceLandmark{p, p, p, p, p, std::nullopt};

  const struct {
    std::string name;
    std::function<void()> set_up;
    DetectedFace face;
  } cases[] = {
      {"not loaded", [] {}, good},
      {"another kind",
       [] {
         load_eye_model("face_mesh", "face_mesh.onnx");
         register_loaded_model("face_mesh", LoadedModel::of<ModelKind::eye_classifier>(loaded_face_mesh()));
       },
       good},
      {"no session",
       [] { register_loaded_model("face_mesh", LoadedModel::of<ModelKind::face_mesh>(std::make_shared<SlotModel>())); },
       good},
      {"no key points", [] { load_eye_model("face_mesh", "face_mesh.onnx"); }, no_keypoints},
      {"degenerate key points", [] { load_eye_model("face_mesh", "face_mesh.onnx"); }, same_points},
      {"wrong output length", [] { load_eye_model("face_mesh", "face_mesh_1433.onnx"); }, good},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_loaded_model("face_mesh");
    c.set_up();
    EXPECT_FALSE(face_mesh_for_face(photo, c.face, kIdentityH));
  }
  // The same photo and face succeed once the right model is there.
  remove_loaded_model("face_mesh");
  load_eye_model("face_mesh", "face_mesh.onnx");
  EXPECT_TRUE(face_mesh_for_face(photo, good, kIdentityH));
}

}  // namespace
}  // namespace engine::testing
