/*
 * Checks how slider values become push points on the face outline, and how those points become a
 * displacement field. The standard face's frame, landmarks and an optional traced contour go
 * through points_for, and the resulting counts, directions and strengths are compared with the
 * frame's axis, centre and scale. The last test carries points on into face_push_point_field,
 * which takes the slider values again because they decide whether the feature mask applies.
 */
#include "portrait_retouching/face_reshaping/contour_push_points.h"

#include <gtest/gtest.h>

#include <cmath>

#include "face_layout_fixture.h"
#include "portrait_retouching/face_reshaping/face_contour.h"

namespace engine {
namespace {

std::vector<PushPt> points_for(const FaceShapeValues& values, const std::vector<WarpPoint>* contour = nullptr) {
  const auto& face = testing::standard_face();
  return face_contour_push_points(measure_face_frame(face.landmarks), face.landmarks, contour, values);
}

TEST(ContourPushPoints, PointCountsPerSlider) {
  struct Case {
    const char* name;
    std::size_t slider;
    float value;
    std::size_t points;
    bool protect;
  };
  // Point count and protection are separate results: the 0.003 cheekbone gives no points yet still
  // asks for protection, while chin length gives points without it. Slimming is one-sided, so −0.5
  // behaves like zero, whereas the jawline accepts −0.5 and yields 10 points.
  const Case cases[] = {
      {"face width", kFaceWidthAdjust, 0.5f, 33, true},
      {"chin length", kChinLengthAdjust, 0.5f, 7, false},
      {"slimming", kFaceSlimmingDegree, 0.5f, 36, true},
      {"slimming negative", kFaceSlimmingDegree, -0.5f, 0, false},
      {"slimming zero", kFaceSlimmingDegree, 0.0f, 0, false},
      {"slimming below 0.001 still protects", kFaceSlimmingDegree, 0.001f, 0, true},
      {"cheekbone left", kCheekboneLeft, 0.5f, 4, true},
      {"jawline right", kJawlineRight, -0.5f, 10, true},
      {"pointed chin left", kPointedChinLeft, 0.5f, 5, false},
      {"cheekbone too small", kCheekboneRight, 0.003f, 0, true},
  };
  for (const Case& c : cases) {
    const FaceShapeValues values = testing::face_values_with({{c.slider, c.value}});
    EXPECT_EQ(points_for(values).size(), c.points) << c.name;
    EXPECT_EQ(push_points_protect_features(values), c.protect) << c.name;
  }
  // NaN counts as a set slider here, so protection stays on for it.
  EXPECT_TRUE(push_points_protect_features(testing::face_values_with({{kJawlineLeft, std::nanf("")}})));
}

TEST(ContourPushPoints, ShortFaceSkipsPointsAboveTheEyeMidpoint) {
  const auto& face = testing::standard_face();
  const FaceFrame frame = measure_face_frame(face.landmarks);
  const auto points = points_for(testing::face_values_with({{kFaceShortAdjust, 1.0f}}));
  std::size_t below = 0;
  for (std::size_t k = 0; k <= 104; ++k) {
    // The ranges hold 33 + 11 + 5 + 9 = 58 landmarks, the bound tested below; staying under it
    // shows that the eye-midpoint condition really dropped some.
    const bool listed = k <= 32 || (k >= 49 && k <= 59) || (k >= 80 && k <= 84) || (k >= 96 && k <= 104);
    // The axis points from the chin side towards the eyes, so a positive projection means the
    // landmark lies below the eye midpoint; one level with it is left out.
    if (listed && dot(frame.eye_mid - face.landmarks[k], frame.axis) > 0.0f) ++below;
  }
  EXPECT_EQ(points.size(), below);
  EXPECT_LT(points.size(), 58u);
  for (const PushPt& p : points) {
    EXPECT_NEAR(p.dir_x, frame.axis.x, 1e-6f);
    EXPECT_NEAR(p.dir_y, frame.axis.y, 1e-6f);
  }
}

TEST(ContourPushPoints, ChinLengthDirectionFollowsTheSign) {
  const FaceFrame frame = measure_face_frame(testing::standard_face().landmarks);
  for (const float value : {0.8f, -0.8f}) {
    const auto points = points_for(testing::face_values_with({{kChinLengthAdjust, value}}));
    ASSERT_EQ(points.size(), 7u);
    // Positive values push against the axis, away from the eyes. The sign lives in the direction
    // alone, so the strength is positive for both values.
    const float sign = value > 0.0f ? -1.0f : 1.0f;
    for (const PushPt& p : points) {
      EXPECT_NEAR(p.dir_y, sign * frame.axis.y, 1e-6f);
      EXPECT_NEAR(p.radius, frame.base_radius, 1e-4f);
    }
    // Point 3 is the middle of the seven; its factors multiply to 0.02 × frame.scale for a slider
    // of ±0.8.
    EXPECT_NEAR(points[3].strength, frame.scale * 0.05f * 2.0f * 0.25f * 0.8f, 1e-4f);
  }
}

TEST(ContourPushPoints, SlimmingPushesInwardAndHarderWhereTheSkinReachesFarther) {
  const auto& face = testing::standard_face();
  const auto plain = points_for(testing::face_values_with({{kFaceSlimmingDegree, 1.0f}}));
  const auto contour = trace_face_contour(&face.classes, face.landmarks);
  ASSERT_TRUE(contour.has_value());
  const auto traced = points_for(testing::face_values_with({{kFaceSlimmingDegree, 1.0f}}), &*contour);
  ASSERT_EQ(plain.size(), traced.size());
  const FaceFrame frame = measure_face_frame(face.landmarks);
  bool harder = false;
  for (std::size_t k = 0; k < plain.size(); ++k) {
    EXPECT_GE(traced[k].strength, plain[k].strength - 1e-5f);
    harder = harder || traced[k].strength > plain[k].strength + 1e-3f;
    // A positive dot product asks for a push within 90° of the direction to the face centre, not
    // one aimed exactly at it.
    const WarpPoint inward = frame.centre - WarpPoint{plain[k].cx, plain[k].cy};
    EXPECT_GT(plain[k].dir_x * inward.x + plain[k].dir_y * inward.y, 0.0f) << k;
  }
  EXPECT_TRUE(harder);  // the drawn skin lies outside the landmark contour
}

TEST(ContourPushPoints, FieldIsNoneWithoutPointsAndProtectedOnlyForOutlineSliders) {
  const auto& face = testing::standard_face();
  const auto features = *face_feature_mask(&face.classes, face.width, face.height);
  EXPECT_FALSE(face_push_point_field(face.width, face.height, {}, &features, FaceShapeValues{}).has_value());
  const auto widthPoints = points_for(testing::face_values_with({{kFaceWidthAdjust, 1.0f}}));
  const auto withMask = face_push_point_field(face.width, face.height, widthPoints, &features, testing::face_values_with({{kFaceWidthAdjust, 1.0f}}));
  const auto without = face_push_point_field(face.width, face.height, widthPoints, nullptr, testing::face_values_with({{kFaceWidthAdjust, 1.0f}}));
  ASSERT_TRUE(withMask && without);
  EXPECT_NE(*withMask, *without);
  // Chin length does not ask for protection, so passing the mask must leave the field identical.
  const auto chinPoints = points_for(testing::face_values_with({{kChinLengthAdjust, 1.0f}}));
  EXPECT_EQ(face_push_point_field(face.width, face.height, chinPoints, &features, testing::face_values_with({{kChinLengthAdjust, 1.0f}})),
            face_push_point_field(face.width, face.height, chinPoints, nullptr, testing::face_values_with({{kChinLengthAdjust, 1.0f}})));
}

}  // namespace
}  // namespace engine
