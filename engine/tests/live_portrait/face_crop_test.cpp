/*
 * Checks the geometry that takes a face from landmarks to a square crop: the anchor (centre, size,
 * angle), the matrix from photo to crop and its inverse, the cut itself, and the rules for the
 * crop scale. The landmark layout is chosen by the number of points, 106 or 203, so the helper
 * places eyes and mouth at the indices of the layout asked for. Expected values are worked out by
 * hand from round coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "live_portrait/face_crop.h"

namespace engine {
namespace {

// Every point at `rest` but the two eyes and the mouth of the chosen layout.
std::vector<FacePoint> face_points_with_axis(size_t count, FacePoint eye_a, FacePoint eye_b, FacePoint mouth) {
  std::vector<FacePoint> points(count, FacePoint{150, 150});
  const bool crop_layout = count == 203;
  // The points of one eye share a single position, so its centre is exactly that position however
  // the points are averaged.
  for (size_t i : crop_layout ? std::vector<size_t>{0, 6, 12, 18} : std::vector<size_t>{33, 35, 39, 40}) points[i] = eye_a;
  for (size_t i : crop_layout ? std::vector<size_t>{24, 30, 36, 42} : std::vector<size_t>{87, 89, 93, 94}) points[i] = eye_b;
  for (size_t i : crop_layout ? std::vector<size_t>{48, 66} : std::vector<size_t>{52, 61}) points[i] = mouth;
  return points;
}

struct AnchorCase {
  const char* name;
  size_t count;
  FacePoint eye_a, eye_b, mouth;
  float centre_x, centre_y, size, angle;
};

TEST(FaceAnchor, CentreSizeAndAngleOfUprightTiltedAndCollapsedFaces) {
  const float half_pi = std::numbers::pi_v<float> / 2;
  for (const auto& c : {
           // In the first four rows the points span 100 pixels around (150, 150), and the factor 2
           // makes the size 200. The centre then moves 25 pixels from the middle towards the eyes,
           // and this shift turns with the face: (150, 125) upright, (125, 150) with the mouth to
           // the right. A collapsed face has no direction, so it gets size 0 and angle 0.
           AnchorCase{"upright", 106, {100, 100}, {200, 100}, {150, 200}, 150, 125, 200, 0},
           AnchorCase{"mouth right of the eyes", 106, {100, 100}, {100, 200}, {200, 150}, 125, 150, 200, -half_pi},
           AnchorCase{"mouth left of the eyes", 106, {200, 100}, {200, 200}, {100, 150}, 175, 150, 200, half_pi},
           AnchorCase{"crop-point layout", 203, {100, 100}, {100, 200}, {200, 150}, 125, 150, 200, -half_pi},
           AnchorCase{"collapsed", 106, {150, 150}, {150, 150}, {150, 150}, 150, 150, 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    const auto points = face_points_with_axis(c.count, c.eye_a, c.eye_b, c.mouth);
    const FaceAnchor a = face_anchor_from_landmarks(points, 2.0f, kFaceCropVerticalShift);
    EXPECT_NEAR(a.centre_x, c.centre_x, 1e-3);
    EXPECT_NEAR(a.centre_y, c.centre_y, 1e-3);
    EXPECT_NEAR(a.width, c.size, 1e-3);
    EXPECT_EQ(a.width, a.height);
    EXPECT_NEAR(a.angle, c.angle, 1e-6);
  }
}

TEST(FaceAnchor, CropPointsAreNotReadAsLandmarks) {
  // In the 106 layout these eye and mouth indices all sit at the rest point: a collapsed axis, angle 0.
  const auto points = face_points_with_axis(203, {100, 100}, {100, 200}, {200, 150});
  // Cutting the span to 106 points is what switches the layout; with all 203 the same face has an
  // angle of minus half pi.
  const FaceAnchor as_landmarks = face_anchor_from_landmarks(std::span(points).first(106), 2.0f, 0.0f);
  EXPECT_EQ(as_landmarks.angle, 0.0f);
}

TEST(FaceCrop, MatrixAndItsInverse) {
  const Matrix3 to_crop = crop_to_matrix({150, 125}, 200, 512, 0);
  // The scale is 512 / 200 = 2.56, and the shift puts the centre in the middle of the crop: 256 -
  // 150 * 2.56 = -128 and 256 - 125 * 2.56 = -64.
  const Matrix3 expected{2.56f, 0, -128, 0, 2.56f, -64, 0, 0, 1};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(to_crop[i], expected[i], 1e-4) << i;
  const Matrix3 to_photo = invert_matrix3_or_identity(to_crop);
  // The inverse sends the crop's corner (0, 0) to (50, 25) in the photo, which is the centre less
  // half the size.
  const Matrix3 inverse{1 / 2.56f, 0, 50, 0, 1 / 2.56f, 25, 0, 0, 1};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(to_photo[i], inverse[i], 1e-4) << i;
  // The second row is twice the first, so the determinant is 0 and the identity comes back in
  // place of a division by zero.
  EXPECT_EQ(invert_matrix3_or_identity(Matrix3{1, 2, 3, 2, 4, 6, 0, 0, 1}), kIdentityMatrix3);
}

TEST(FaceCrop, CropIsCutAroundTheCentre) {
  Rgb8Image photo{300, 300, std::vector<uint8_t>(300 * 300 * 3, 0)};
  // Lights all three channels of the single pixel at (150, 150). The crop works at scale 1, so
  // that pixel must land on (256, 256), while the crop's corner lies outside the photo and reads
  // as black.
  for (size_t k = (150 * 300 + 150) * 3; k < (150 * 300 + 151) * 3; ++k) photo.pixels[k] = 200;
  auto crop = lp_crop_matrix(photo, {150, 150}, 512, 512, 0);
  ASSERT_TRUE(crop.has_value());
  EXPECT_EQ(crop->crop.width, 512u);
  EXPECT_EQ(crop->crop.pixels[(256 * 512 + 256) * 3], 200);
  EXPECT_EQ(crop->crop.pixels[(0 * 512 + 0) * 3], 0);
}

struct ScaleCase {
  float input;
  float expected;
};

TEST(FaceCrop, CropScaleRules) {
  // Up to 10 the input is a scale and is limited to 1.5..2.8; above that it is a percentage. Hence
  // 10 gives 2.8 but 11 gives 1.5 + 0.11 * 1.3 = 1.643.
  for (const auto& c : {ScaleCase{NAN, 2.3f}, {INFINITY, 2.3f}, {2.0f, 2.0f}, {1.0f, 1.5f}, {3.0f, 2.8f},
                        {50.0f, 2.15f}, {200.0f, 2.8f}, {10.0f, 2.8f}, {11.0f, 1.643f}}) {
    SCOPED_TRACE(c.input);
    EXPECT_NEAR(crop_scale_from_replace_range(c.input), c.expected, 1e-5);
  }
  // The plain clamp knows no percentages, so 50 ends at 2.8 here. Infinity of either sign counts
  // as no value and gives the default, not a limit.
  for (const auto& c : {ScaleCase{NAN, 2.3f}, {-INFINITY, 2.3f}, {1.0f, 1.5f}, {50.0f, 2.8f}, {2.0f, 2.0f}}) {
    SCOPED_TRACE(c.input);
    EXPECT_NEAR(clamp_crop_scale(c.input), c.expected, 1e-6);
  }
}

}  // namespace
}  // namespace engine
