// 106-point enrichment: default points, the mapping between a face's crop and the photo, which faces the
// model runs on, the per-photo enrichment with its errors, and the landmark and pose step of the import.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "face/alignment/affine_transform.h"
#include "face/face_analysis_fixtures.h"
#include "face/landmark/landmark_106.h"
#include "face/recognition/arcface_template.h"
#include "image/open_image.h"
#include "image/png_encode.h"
#include "optimal_group_photo/face_pose_geom.h"
#include "optimal_group_photo/landmark_enrichment.h"
#include "optimal_group_photo/landmark_points.h"
#include "optimal_group_photo/landmarks_and_pose.h"

namespace engine::testing {
namespace {

// Checks how a face gets its 106 landmark points and how its pose follows from them. Since the
// photos are one flat colour, an aligned crop looks the same at any scale or offset, so expected
// points can be had by running the model once on a plain 192-pixel image and applying the scale
// and offset the face was built with. The geometry tests need no model; the others use a fixture
// whose load step also makes the model available to calls that take no model argument. Several
// tests therefore depend on what has been loaded before the call.
constexpr std::array<uint8_t, 3> kSkin{0, 9, 255};

// A face whose five points are the model's input template scaled by `scale` and moved by `offset`: the
// model then sees a plain crop and its points come back scaled and moved the same way.
DetectedFace face_on_template(float scale, FacePoint offset, FaceBox box) {
  // The template is in the model's 192-pixel input space, so scale 0.5 with offset (200, 150)
  // gives a face spanning at most x 200 to 296 and y 150 to 246 in the photo.
  FivePointTemplate points = arcface_template_for(192);
  for (FacePoint& p : points) p = {scale * p.x + offset.x, scale * p.y + offset.y};
  DetectedFace face;
  face.box = box;
  face.score = 0.9f;
  // The last member, the 106-point list, starts unset so that a face built here still needs the
  // model.
  face.landmarks = FaceLandmark{points[0], points[1], points[2], points[3], points[4], std::nullopt};
  return face;
}

// Point k is (k, 3k), so no two points are equal and a replaced, reordered or shortened list shows
// up in a comparison.
std::vector<FacePoint> numbered_points(size_t count) {
  std::vector<FacePoint> points;
  for (size_t k = 0; k < count; ++k) points.push_back({static_cast<float>(k), static_cast<float>(3 * k)});
  return points;
}

// With the box at (100, 200), 80 wide and 100 high, the left eye is 100 + 0.35 * 80 = 128 across
// and 200 + 0.38 * 100 = 238 down. The right eye and right mouth corner mirror the left ones about
// the box centre, x = 140.
TEST(LandmarkEnrichmentGeometryTest, DefaultFivePointsSitAtFixedFractionsOfTheBox) {
  const FaceLandmark points = default_five_points({100, 200, 80, 100});
  const std::pair<FacePoint, FacePoint> expected[] = {{points.left_eye, {128, 238}},
                                                      {points.right_eye, {152, 238}},
                                                      {points.nose, {140, 255}},
                                                      {points.left_mouth, {130.4f, 278}},
                                                      {points.right_mouth, {149.6f, 278}}};
  for (const auto& [actual, wanted] : expected) {
    EXPECT_FLOAT_EQ(actual.x, wanted.x);
    EXPECT_FLOAT_EQ(actual.y, wanted.y);
  }
  // The defaults fill in five points only; the 106-point list stays unset.
  EXPECT_FALSE(points.points);
}

// A crop is 1024 pixels wide whatever its side in the photo, so a point is multiplied by side /
// 1024 and then moved by the crop's origin. For side 512, (512, 256) becomes (300 + 256, 400 +
// 128) = (556, 528). The crop's image is empty here, so the mapping cannot depend on its pixels.
TEST(LandmarkEnrichmentGeometryTest, CropPointsMapBackToThePhoto) {
  const FaceRoiCrop crop{{}, 300, 400, 512};
  EXPECT_EQ(crop_point_to_photo({512, 256}, crop), (FacePoint{556, 528}));
  EXPECT_EQ(crop_point_to_photo({0, 0}, crop), (FacePoint{300, 400}));
  EXPECT_EQ(crop_point_to_photo({1024, 1024}, FaceRoiCrop{{}, 7, 0, 3000}), (FacePoint{3007, 3000}));
}

// Fixture for the tests that may run the model; its helpers build one crop and one face whose
// expected points are known in advance.
class LandmarkEnrichmentTest : public ModelRuntimeTest {
 protected:
  std::shared_ptr<SquareInputModel> load(std::string_view file) {
    return load_contract_model<ModelKind::landmark_106>("landmark_106", file);
  }

  // The model's points on a plain crop of the skin colour, in its 192-pixel input space.
  std::vector<FacePoint> plain_crop_points(const SquareInputModel& model) {
    // This skips alignment and mapping, giving the raw model output that the other tests scale and
    // move to get their expected values.
    auto points = run_landmark_106(model, uniform_rgb8(192, 192, kSkin));
    EXPECT_TRUE(points) << points.error().text();
    return points ? *points : std::vector<FacePoint>{};
  }

  // Applies the same transform as face_on_template, so points found on the plain crop land where
  // that face's points should be. The list is taken by value and the caller's copy stays
  // unchanged.
  static std::vector<FacePoint> scaled(std::vector<FacePoint> points, float scale, FacePoint offset) {
    for (FacePoint& p : points) p = {scale * p.x + offset.x, scale * p.y + offset.y};
    return points;
  }

  // A crop of side 512 at (300, 400): one crop pixel is half a photo pixel.
  static FaceRoiCrop half_scale_crop() { return {uniform_rgb8(1024, 1024, kSkin), 300, 400, 512}; }
  // Its face: the template at photo scale 1 from (350, 420), which is scale 2 from (100, 40) in the crop.
  static DetectedFace face_in_crop() { return face_on_template(1.0f, {350, 420}, {340, 410, 200, 200}); }
};

TEST_F(LandmarkEnrichmentTest, ModelPointsComeBackInPhotoPixels) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  DetectedFace face = face_in_crop();
  // The alignment sees the face at scale 2 from (100, 40) in crop pixels. Mapping back halves this
  // and adds the crop origin: scale 1 from (300 + 50, 400 + 20) = (350, 420).
  landmarks_106_for_face(*model, half_scale_crop(), face);
  ASSERT_TRUE(face.landmarks->points);
  expect_points_near(*face.landmarks->points, scaled(plain_crop_points(*model), 1.0f, {350, 420}), 2e-2f);
}

TEST_F(LandmarkEnrichmentTest, WhichListsTheModelReplaces) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  const std::vector<FacePoint> fresh = scaled(plain_crop_points(*model), 1.0f, {350, 420});
  struct Case {
    size_t given;
    bool replaced;
  };
  // Only a list of exactly 106 points is kept. The neighbours 105 and 107 rule out a "at least" or
  // "at most" comparison, and 0 covers a list that is present but empty.
  for (const Case c : {Case{106, false}, Case{50, true}, Case{0, true}, Case{105, true}, Case{107, true}}) {
    SCOPED_TRACE(c.given);
    DetectedFace face = face_in_crop();
    face.landmarks->points = numbered_points(c.given);
    const DetectedFace before = face;
    landmarks_106_for_face(*model, half_scale_crop(), face);
    if (c.replaced) {
      expect_points_near(*face.landmarks->points, fresh, 2e-2f);
    } else {
      // Comparing the whole face also shows that its box, score and five points were left alone.
      EXPECT_EQ(face, before);
    }
  }
}

// This model file loads, yet its run gives no points that are taken over, so the failure shows
// only in the face staying as it was, even with an incomplete list of 50.
TEST_F(LandmarkEnrichmentTest, FailedModelStepKeepsThePointsAsTheyWere) {
  const auto model = load("landmark_106_211.onnx");
  ASSERT_TRUE(model);
  DetectedFace listed = face_in_crop();
  listed.landmarks->points = numbered_points(50);
  const DetectedFace before = listed;
  landmarks_106_for_face(*model, half_scale_crop(), listed);
  EXPECT_EQ(listed, before);

  // A face without points keeps the default five that were given to it before the model ran.
  DetectedFace bare;
  bare.box = {100, 200, 80, 100};
  landmarks_106_for_face(*model, half_scale_crop(), bare);
  ASSERT_TRUE(bare.landmarks);
  EXPECT_EQ(*bare.landmarks, default_five_points(bare.box));
}

// A plain photo of the skin colour written as PNG.
std::string write_plain_photo(const TempFolder& folder, uint32_t width, uint32_t height) {
  const auto png = encode_png(to_decoded_image(uniform_rgb8(width, height, kSkin)));
  EXPECT_TRUE(png) << png.error().text();
  const std::string path = (folder.path() / "photo.png").string();
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // before the path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return path;
}

bridge::ImageFaceResult result_with_faces(std::string path, std::vector<DetectedFace> faces) {
  bridge::ImageFaceResult result;
  result.image_path = std::move(path);
  // The face count is read before the faces are moved from on the next line; swapping the two
  // would size the embeddings from a moved-from vector.
  result.embeddings = std::vector<std::vector<float>>(faces.size(), std::vector<float>{0.5f, -0.5f});
  result.faces = std::move(faces);
  result.phash = std::vector<uint64_t>{42};
  result.width = 500;
  result.height = 400;
  result.file_size = 1234;
  return result;
}

// The path does not exist and this test loads no model, so success means that an empty face list
// returns before either is required. The earlier error text is carried through too.
TEST_F(LandmarkEnrichmentTest, ResultWithoutFacesComesBackAsItIs) {
  bridge::ImageFaceResult result = result_with_faces("/no/such/photo.jpg", {});
  result.error = "earlier text";
  const auto enriched = enrich_faces_with_landmarks_106(result);
  ASSERT_TRUE(enriched) << enriched.error().text();
  EXPECT_EQ(*enriched, result);
}

TEST_F(LandmarkEnrichmentTest, FacesWithoutTheModelFailTheCall) {
  const TempFolder folder;
  const std::string path = write_plain_photo(folder, 500, 400);
  const auto result = result_with_faces(path, {face_on_template(0.5f, {200, 150}, {190, 140, 120, 120})});
  const auto missing = enrich_faces_with_landmarks_106(result);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "106关键点模型未加载");

  // Registered under its id but as another kind: not loaded either.
  register_loaded_model("landmark_106", LoadedModel::of<ModelKind::face_quality>(std::make_shared<SlotModel>()));
  const auto other_kind = enrich_faces_with_landmarks_106(result);
  ASSERT_FALSE(other_kind);
  EXPECT_EQ(other_kind.error().text(), "106关键点模型未加载");
}

TEST_F(LandmarkEnrichmentTest, UnreadablePhotoFailsWithTheOpeningError) {
  // The model has to be loaded first so that the missing photo is the only reason left for the
  // call to fail.
  ASSERT_TRUE(load("landmark_106.onnx"));
  const TempFolder folder;
  const std::string path = (folder.path() / "missing.jpg").string();
  const auto enriched = enrich_faces_with_landmarks_106(result_with_faces(path, {face_in_crop()}));
  ASSERT_FALSE(enriched);
  EXPECT_EQ(enriched.error().text(), open_image(path).error().text());
}

TEST_F(LandmarkEnrichmentTest, EveryFaceOfThePhotoIsEnrichedFromItsOwnCrop) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  const TempFolder folder;
  const std::string path = write_plain_photo(folder, 500, 400);
  // The middle face's five points coincide, so its alignment fails; the faces around it still get points.
  DetectedFace broken;
  broken.box = {20, 20, 60, 60};
  broken.score = 0.8f;
  broken.landmarks = FaceLandmark{{50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, std::nullopt};
  // Both good faces fit their boxes: 0.75 * 192 = 144, so the last one spans at most x 300 to 444
  // inside a box from 290 to 450. Different scales and offsets reveal points written to the wrong
  // face.
  const auto given = result_with_faces(path, {face_on_template(0.5f, {200, 150}, {190, 140, 120, 120}), broken,
                                              face_on_template(0.75f, {300, 200}, {290, 190, 160, 160})});
  const auto enriched = enrich_faces_with_landmarks_106(given);
  ASSERT_TRUE(enriched) << enriched.error().text();

  const std::vector<FacePoint> crop_points = plain_crop_points(*model);
  ASSERT_EQ(enriched->faces.size(), 3u);
  ASSERT_TRUE(enriched->faces[0].landmarks->points);
  expect_points_near(*enriched->faces[0].landmarks->points, scaled(crop_points, 0.5f, {200, 150}), 2e-2f);
  EXPECT_EQ(enriched->faces[1], broken);
  ASSERT_TRUE(enriched->faces[2].landmarks->points);
  expect_points_near(*enriched->faces[2].landmarks->points, scaled(crop_points, 0.75f, {300, 200}), 2e-2f);

  // Only the 106 points change; no pose is computed here.
  bridge::ImageFaceResult expected = given;
  // Only the two new point lists are copied from the output, so the comparison below still catches
  // a change in any other field, including a pose that was set or a failed face that was altered.
  for (size_t k : {0u, 2u}) expected.faces[k].landmarks->points = enriched->faces[k].landmarks->points;
  EXPECT_EQ(*enriched, expected);
}

TEST_F(LandmarkEnrichmentTest, WithoutTheModelThePoseComesFromTheFivePoints) {
  // A head tilted up on its five points; no landmark model, so no 106 points.
  DetectedFace face;
  face.box = {90, 90, 80, 80};
  // The nose is 15 of the 60 pixels from eyes to mouth, a quarter of the way, which gives the
  // upward pitch. It is centred between level eyes, hence the exact zeros for yaw and roll.
  face.landmarks = FaceLandmark{{100, 100}, {160, 100}, {130, 115}, {110, 160}, {150, 160}, std::nullopt};
  const FaceRoiCrop crop = half_scale_crop();
  add_landmarks_and_pose(nullptr, &crop, face);
  EXPECT_FALSE(face.landmarks->points);
  ASSERT_TRUE(face.pitch_deg);
  EXPECT_NEAR(*face.pitch_deg, 1.412f, 1e-3f);
  EXPECT_EQ(face.yaw_deg, 0.0f);
  EXPECT_EQ(face.roll_deg, 0.0f);
}

TEST_F(LandmarkEnrichmentTest, FaceWithoutCropOrLandmarksGetsNoPoints) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  DetectedFace no_crop = face_in_crop();
  add_landmarks_and_pose(model.get(), nullptr, no_crop);
  EXPECT_FALSE(no_crop.landmarks->points);
  // Tests that a yaw is present, not its value: the five points are enough for a pose even when no
  // crop can be given to the model.
  EXPECT_TRUE(no_crop.yaw_deg);

  DetectedFace bare;
  bare.box = {90, 90, 80, 80};
  add_landmarks_and_pose(nullptr, nullptr, bare);
  // Unlike landmarks_106_for_face on a bare face, this call adds no default points, and without
  // points no angle is set.
  EXPECT_FALSE(bare.landmarks);
  EXPECT_FALSE(bare.pitch_deg || bare.yaw_deg || bare.roll_deg);
}

TEST_F(LandmarkEnrichmentTest, PoseIsTakenAfterThe106PointsAreAdded) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  // The nose raised to a quarter of the way from the eyes to the mouth: the five points alone say head up.
  DetectedFace face = face_in_crop();
  // A reference into the face, so moving the nose below changes the face that is passed on.
  FaceLandmark& five = *face.landmarks;
  const float eyes_y = (five.left_eye.y + five.right_eye.y) / 2;
  five.nose.y = eyes_y + 0.25f * ((five.left_mouth.y + five.right_mouth.y) / 2 - eyes_y);
  // Must be computed before add_landmarks_and_pose, which fills the 106 points of the same object.
  const HeadPose five_point_pose = estimate_head_pose(five);
  ASSERT_TRUE(five_point_pose.pitch);
  const FaceRoiCrop crop = half_scale_crop();
  add_landmarks_and_pose(model.get(), &crop, face);
  ASSERT_TRUE(face.landmarks->points);
  ASSERT_EQ(face.landmarks->points->size(), 106u);
  const HeadPose dense_pose = estimate_head_pose(*face.landmarks);
  // If both pitches were equal, the check below would pass even with the pose taken before the
  // points were added.
  ASSERT_NE(dense_pose.pitch, five_point_pose.pitch) << "the fixture must tell the two point sets apart";
  EXPECT_EQ(face.pitch_deg, dense_pose.pitch);
  // Yaw and roll match the five-point estimate; of the three angles only pitch changes once the
  // 106 points are there.
  EXPECT_EQ(face.yaw_deg, five_point_pose.yaw);
  EXPECT_EQ(face.roll_deg, five_point_pose.roll);
}

TEST_F(LandmarkEnrichmentTest, DetectedPointsOfAFaceComeFromItsCacheOrTheModel) {
  const Rgb8Image photo = uniform_rgb8(1000, 1000, kSkin);
  DetectedFace cached = face_in_crop();
  // No model is loaded yet at this point, so a result can only come from the face's own list.
  cached.landmarks->points = numbered_points(106);
  // Exactly 106 points are used as they are, without the model.
  EXPECT_EQ(detect_face_landmarks_106(cached, "底图目标脸", photo), numbered_points(106));

  DetectedFace other_count = face_in_crop();
  other_count.landmarks->points = numbered_points(5);
  // Five points are not accepted as a partial list; the call needs the model and its error carries
  // the label passed in.
  const auto missing = detect_face_landmarks_106(other_count, "目标人脸", photo);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), missing_landmarks_106_error("目标人脸").text());

  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  const auto points = detect_face_landmarks_106(face_in_crop(), "底图目标脸", photo);
  ASSERT_TRUE(points) << points.error().text();
  // The whole photo is passed instead of a crop, and the points still land at template scale 1
  // from (350, 420).
  expect_points_near(*points, scaled(plain_crop_points(*model), 1.0f, {350, 420}), 5e-2f);
}

}  // namespace
}  // namespace engine::testing
