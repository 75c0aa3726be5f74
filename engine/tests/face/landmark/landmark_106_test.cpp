// 106-point landmarks: the crop and output checks, the model's input planes, and the mapping back to the
// photo through the alignment.
#include <gtest/gtest.h>

#include <vector>

#include <fmt/core.h>

#include "face/face_analysis_fixtures.h"
#include "face/landmark/landmark_106.h"
#include "face/recognition/arcface_template.h"

namespace engine::testing {
namespace {

// Points 1..105 of the contract model, in −1..1.
std::vector<float> pattern_values() {
  // The formula has to stay in step with the contract model. As 37 shares no factor with 106, the
  // 105 x values all differ, so points in the wrong order are noticed. The y values only alternate
  // between 0 for odd k and −0.9 for even k.
  std::vector<float> values;
  for (int k = 1; k < 106; ++k) {
    values.push_back(static_cast<float>(((37 * k) % 106) / 106.0 * 1.8 - 0.9));
    values.push_back(static_cast<float>(((53 * k) % 106) / 106.0 * 1.8 - 0.9));
  }
  return values;
}

// What the contract model answers for a uniform crop of (r, g, b), in crop pixels of side 192: point 0
// comes from the blue and red planes (raw bytes), the others are fixed.
std::vector<FacePoint> expected_crop_points(uint8_t r, uint8_t b) {
  // Blue drives x and red drives y, and green has no part in it. Blue 51 gives 0.2 − 0.5 = −0.3,
  // which becomes 0.7 × 96 = 67.2 in the crop.
  std::vector<float> output{b / 255.0f - 0.5f, r / 255.0f - 0.5f};
  const std::vector<float> pattern = pattern_values();
  output.insert(output.end(), pattern.begin(), pattern.end());
  std::vector<FacePoint> points;
  for (size_t k = 0; k < 106; ++k) points.push_back({(output[2 * k] + 1) * 96.0f, (output[2 * k + 1] + 1) * 96.0f});
  return points;
}

// The values are x and y pairs, each mapped by (v + 1) × 96: 0.5 gives 144 and −0.25 gives 72. The
// value 1 lands on 192, the crop's far edge and not its last pixel, and the untouched zeros land
// on the centre, 96.
TEST(Landmark106PointsTest, MapsValuesFromMinusOneToOneOntoTheCrop) {
  std::vector<float> output(212, 0.0f);
  output[0] = -1.0f;
  output[1] = 1.0f;
  output[2] = 0.5f;
  output[3] = -0.25f;
  const auto points = landmark_106_points(output, 192);
  ASSERT_TRUE(points) << points.error();
  ASSERT_EQ(points->size(), 106u);
  EXPECT_EQ((*points)[0], (FacePoint{0.0f, 192.0f}));
  EXPECT_EQ((*points)[1], (FacePoint{144.0f, 72.0f}));
  EXPECT_EQ((*points)[105], (FacePoint{96.0f, 96.0f}));
}

TEST(Landmark106PointsTest, RequiresExactly212Values) {
  // Besides an empty output and the lengths one off, this tries half and double the right length:
  // a longer output is refused too, not cut to its first 212 values.
  for (size_t length : {0u, 106u, 211u, 213u, 424u}) {
    const auto points = landmark_106_points(std::vector<float>(length, 0.0f), 192);
    ASSERT_FALSE(points) << length;
    EXPECT_EQ(points.error(), fmt::format("2D106 输出长度错误: 期望212，实际{}", length));
  }
}

class Landmark106Test : public ModelRuntimeTest {
 protected:
  // A failed load is recorded as a test failure but does not stop the test, and the pointer may
  // then be null, so each test asserts it before dereferencing.
  std::shared_ptr<SquareInputModel> load(std::string_view file) {
    return load_contract_model<ModelKind::landmark_106>("landmark_106", file);
  }
};

TEST_F(Landmark106Test, RefusesCropsOtherThanTheModelSide) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  // The sizes and messages below are written for 192, so a model with another side has to stop the
  // test here.
  ASSERT_EQ(model->input_size, 192u);
  // The first two pairs are wrong in one dimension only, so both must be checked, and they show
  // that the message gives the width before the height.
  const std::pair<uint32_t, uint32_t> sizes[] = {{191, 192}, {192, 191}, {193, 193}, {112, 112}};
  for (const auto& [w, h] : sizes) {
    const auto points = run_landmark_106(*model, uniform_rgb8(w, h, {1, 2, 3}));
    ASSERT_FALSE(points);
    EXPECT_EQ(points.error().text(), fmt::format("2D106 输入须为 192×192，当前 {}×{}", w, h));
  }
}

TEST_F(Landmark106Test, FeedsRawBlueGreenRedPlanesAndReadsTheCropPoints) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  // Blue 255 and red 0 put point 0 at (144, 48); swapped planes or scaled values would move it.
  const auto points = run_landmark_106(*model, uniform_rgb8(192, 192, {0, 100, 255}));
  ASSERT_TRUE(points) << points.error().text();
  EXPECT_NEAR((*points)[0].x, 144.0f, 1e-3f);
  EXPECT_NEAR((*points)[0].y, 48.0f, 1e-3f);
  expect_points_near(*points, expected_crop_points(0, 255), 1e-3f);
  // The second colour uses bytes inside the range: red 204 gives y (0.3 + 1) × 96 = 124.8, so the
  // planes must follow the pixel values and not just their extremes.
  const auto other = run_landmark_106(*model, uniform_rgb8(192, 192, {204, 7, 51}));
  ASSERT_TRUE(other) << other.error().text();
  expect_points_near(*other, expected_crop_points(204, 51), 1e-3f);
}

TEST_F(Landmark106Test, ModelsWith211Or213ValuesFailWithTheLengthMessage) {
  for (const auto& [file, length] : {std::pair{"landmark_106_211.onnx", 211}, std::pair{"landmark_106_213.onnx", 213}}) {
    // Both files use the same model id, so the record under it is removed before each load.
    // Loading succeeds for both; the wrong length shows only when the model is run.
    remove_loaded_model("landmark_106");
    const auto model = load(file);
    ASSERT_TRUE(model);
    const auto points = run_landmark_106(*model, uniform_rgb8(192, 192, {0, 0, 0}));
    ASSERT_FALSE(points) << file;
    EXPECT_EQ(points.error().text(), fmt::format("2D106 输出长度错误: 期望212，实际{}", length));
  }
}

// The box is the same for every set of points, even where the points lie far outside it. The
// expected results follow from the five points alone.
DetectedFace face_with_points(const FivePointTemplate& points) {
  DetectedFace face;
  face.box = {10, 10, 100, 100};
  face.score = 0.9f;
  face.landmarks = FaceLandmark{points[0], points[1], points[2], points[3], points[4], std::nullopt};
  return face;
}

TEST_F(Landmark106Test, FaceOnTheScaledTemplateKeepsTheModelsPoints) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  // With the points already at their template places for side 192, the alignment changes nothing
  // and photo and crop coordinates agree. The tolerance is wider than for a direct run because the
  // points also pass through the computed alignment and its inverse.
  const auto points = align_face_from_landmark106(*model, uniform_rgb8(300, 300, {0, 9, 255}),
                                                  face_with_points(arcface_template_for(192)));
  ASSERT_TRUE(points) << points.error().text();
  expect_points_near(*points, expected_crop_points(0, 255), 1e-2f);
}

TEST_F(Landmark106Test, PointsGoBackThroughTheInverseAlignment) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  // The face is the template at twice the size, shifted by (50, 30): photo = 2 × crop + (50, 30).
  FivePointTemplate keypoints = arcface_template_for(192);
  for (FacePoint& p : keypoints) p = {2 * p.x + 50, 2 * p.y + 30};
  const auto points =
      align_face_from_landmark106(*model, uniform_rgb8(600, 600, {0, 9, 255}), face_with_points(keypoints));
  ASSERT_TRUE(points) << points.error().text();
  std::vector<FacePoint> expected = expected_crop_points(0, 255);
  for (FacePoint& p : expected) p = {2 * p.x + 50, 2 * p.y + 30};
  expect_points_near(*points, expected, 2e-2f);
}

TEST_F(Landmark106Test, AlignmentFailuresComeBackUnchanged) {
  const auto model = load("landmark_106.onnx");
  ASSERT_TRUE(model);
  DetectedFace without_points;
  without_points.box = {10, 10, 50, 50};
  const auto none = align_face_from_landmark106(*model, uniform_rgb8(100, 100, {1, 1, 1}), without_points);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "人脸没有关键点信息");
  FivePointTemplate same{};
  // Five coinciding points have no spread, so no scale or rotation can be derived from them. The
  // landmarks are present here, which takes this case past the missing-points error above.
  same.fill({40, 40});
  const auto degenerate = align_face_from_landmark106(*model, uniform_rgb8(100, 100, {1, 1, 1}), face_with_points(same));
  ASSERT_FALSE(degenerate);
  EXPECT_EQ(degenerate.error().text(), "无法计算仿射变换：源点退化");
}

}  // namespace
}  // namespace engine::testing
