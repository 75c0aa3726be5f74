/*
 * Checks the displacement fields that single nose and mouth sliders produce on the fixture's
 * standard face. Every slider set here raises one value to 1, and face_nose_field or
 * face_mouth_field answers with an optional field that is read at photo pixels or over whole rows.
 * A field says where a pixel samples from, so a feature moves against the sign read at its pixels.
 * The checks look at signs, direction and the places where the field is exactly 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "face_layout_fixture.h"
#include "portrait_retouching/face_reshaping/mouth_reshaping.h"
#include "portrait_retouching/face_reshaping/nose_reshaping.h"

namespace engine {
namespace {

// The largest |dx| or |dy| over the region's rows whose pixel centres satisfy the predicate.
template <class RowTest>
float largest_over_rows(const DisplacementField& f, RowTest rowTest) {
  // Stays 0 when no row matches, so each check for 0 is paired with one that finds movement
  // elsewhere in the same field.
  float largest = 0.0f;
  for (std::size_t i = 0; i < f.height; ++i) {
    if (!rowTest(static_cast<float>(f.y0 + static_cast<int32_t>(i)) + 0.5f)) continue;
    for (std::size_t j = 0; j < f.width; ++j)
      largest = std::max({largest, std::abs(f.dx[i * f.width + j]), std::abs(f.dy[i * f.width + j])});
  }
  return largest;
}

TEST(NoseMouthFields, TooFewMeshPointsOrQuietSlidersGiveNone) {
  const auto& face = testing::standard_face();
  const std::vector<WarpPoint> short_mesh(face.mesh.begin(), face.mesh.begin() + 468);
  const FaceShapeValues nose = testing::face_values_with({{kNoseTipAdjust, 1.0f}});
  const FaceShapeValues mouth = testing::face_values_with({{kMouthSizeAdjust, 1.0f}});
  EXPECT_FALSE(face_nose_field(short_mesh, &face.classes, face.landmarks, nose, face.width, face.height));
  EXPECT_FALSE(face_mouth_field(short_mesh, &face.classes, mouth, face.width, face.height));
  EXPECT_FALSE(face_nose_field({}, &face.classes, face.landmarks, nose, face.width, face.height));
  // The sliders are crossed here: with a full mesh, a raised mouth slider gives the nose nothing
  // to do, and the reverse.
  EXPECT_FALSE(face_nose_field(face.mesh, &face.classes, face.landmarks, mouth, face.width, face.height));
  EXPECT_FALSE(face_mouth_field(face.mesh, &face.classes, nose, face.width, face.height));
}

TEST(NoseField, TipAloneIsRadialAboutTheTip) {
  const auto& face = testing::standard_face();
  const auto field = face_nose_field(face.mesh, &face.classes, face.landmarks, testing::face_values_with({{kNoseTipAdjust, 1.0f}}),
                                     face.width, face.height);
  ASSERT_TRUE(field.has_value());
  const WarpPoint tip = face.mesh[4];
  // floor picks the pixel that holds the tip, whose centre is at most half a pixel away on each
  // axis. The movement read there need not be 0, which is why the last check allows 0.3.
  const auto tx = static_cast<int32_t>(std::floor(tip.x));
  const auto ty = static_cast<int32_t>(std::floor(tip.y));
  EXPECT_LT(testing::field_sample(*field, tx + 4, ty).dx, -0.3f);  // the tip grows: pixels sample nearer it
  EXPECT_GT(testing::field_sample(*field, tx - 4, ty).dx, 0.3f);
  EXPECT_GT(testing::field_sample(*field, tx, ty - 4).dy, 0.3f);
  EXPECT_LT(testing::field_sample(*field, tx, ty + 4).dy, -0.3f);
  EXPECT_LT(std::abs(testing::field_sample(*field, tx, ty).dx), 0.3f);
}

TEST(NoseField, FadesToNothingAtLandmark71AndWidensBothSides) {
  const auto& face = testing::standard_face();
  const auto field = face_nose_field(face.mesh, &face.classes, face.landmarks, testing::face_values_with({{kNoseAlaAdjust, 1.0f}}),
                                     face.width, face.height);
  ASSERT_TRUE(field.has_value());
  const float l71 = face.landmarks[71].y;
  EXPECT_EQ(largest_over_rows(*field, [&](float y) { return y >= l71; }), 0.0f);
  EXPECT_GT(largest_over_rows(*field, [&](float y) { return y < l71; }), 0.5f);
  const WarpPoint wing = (face.mesh[49] + face.mesh[278]) / 2.0f;
  const auto wy = static_cast<int32_t>(wing.y);
  // Midpoint minus half the distance gives back the x of mesh point 49, and plus gives that of
  // 278: for 100 and 140 the midpoint is 120, the half 20 and the samples fall on 100 and 140.
  const float halfWidth = (face.mesh[278].x - face.mesh[49].x) / 2.0f;
  const float left = testing::field_sample(*field, static_cast<int32_t>(wing.x - halfWidth), wy).dx;
  const float right = testing::field_sample(*field, static_cast<int32_t>(wing.x + halfWidth), wy).dx;
  EXPECT_GT(left, 0.1f);  // each wing moves outward: its pixels sample toward the nose line
  EXPECT_LT(right, -0.1f);
}

struct MouthCentre {
  WarpPoint centre;
  WarpPoint e;
};

// Builds the centre in the face's own axes: e is the unit vector from mesh point 168 to point 2, n
// is e turned by a right angle, and q lies midway between points 61 and 291. The listed points are
// projected on n, and q moves along n to the middle of their extent: for -20 to 24 it moves by 2.
// With e = (0, 1), n is (1, 0).
MouthCentre fixture_mouth_centre(const std::vector<WarpPoint>& mesh) {
  const WarpPoint e = (mesh[2] - mesh[168]) / length(mesh[2] - mesh[168]);
  const WarpPoint n{e.y, -e.x};
  const WarpPoint q = (mesh[61] + mesh[291]) / 2.0f;
  float lo = std::numeric_limits<float>::max();
  float hi = std::numeric_limits<float>::lowest();
  for (std::size_t k : {37, 39, 40, 61, 185, 267, 269, 270, 291, 314, 321, 375, 405, 146, 91, 181, 84, 78, 95, 88, 178, 87,
                        14, 317, 318, 324, 308}) {
    lo = std::min(lo, dot(mesh[k] - q, n));
    hi = std::max(hi, dot(mesh[k] - q, n));
  }
  return {q + n * ((hi + lo) / 2.0f), e};
}

TEST(MouthField, ZeroAboveTheNoseAndBelowTheChinLimit) {
  const auto& face = testing::standard_face();
  const auto field = face_mouth_field(face.mesh, &face.classes, testing::face_values_with({{kMouthUdAdjust, 1.0f}}), face.width, face.height);
  ASSERT_TRUE(field.has_value());
  const float belowNose = face.mesh[2].y;
  // The lower of two lines in the photo: with point 17 at 200 and point 152 at 210, the limit is
  // 214.
  const float chinLimit = std::max(face.mesh[17].y + 14.0f, face.mesh[152].y);
  EXPECT_EQ(largest_over_rows(*field, [&](float y) { return y <= belowNose; }), 0.0f);
  EXPECT_EQ(largest_over_rows(*field, [&](float y) { return y >= chinLimit; }), 0.0f);
  const MouthCentre c = fixture_mouth_centre(face.mesh);
  const testing::FieldSample atMouth = testing::field_sample(*field, static_cast<int32_t>(c.centre.x), static_cast<int32_t>(c.centre.y));
  EXPECT_GT(atMouth.dy, 0.1f);  // the mouth moves toward the eyes: its pixels sample from below
}

TEST(MouthField, TiltIsARotationAboutTheCentre) {
  const auto& face = testing::standard_face();
  const float theta = 0.125f;
  const auto field = face_mouth_field(face.mesh, &face.classes, testing::face_values_with({{kMouthTiltAdjust, 1.0f}}), face.width, face.height);
  ASSERT_TRUE(field.has_value());
  const MouthCentre c = fixture_mouth_centre(face.mesh);
  for (const WarpPoint offset : {WarpPoint{12.0f, 0.0f}, WarpPoint{-15.0f, 0.0f}, WarpPoint{6.0f, 6.0f}}) {
    const WarpPoint pixel = c.centre + offset;
    const auto x = static_cast<int32_t>(std::floor(pixel.x));
    const auto y = static_cast<int32_t>(std::floor(pixel.y));
    // Measured from the centre of the pixel that is read, not from the offset asked for: a centre
    // at 100.3 plus 12 gives pixel 112, and dv is 112.5 - 100.3 = 12.2.
    const WarpPoint dv = WarpPoint{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - c.centre;
    const WarpPoint rotation = rotation_offset(dv, theta);
    const testing::FieldSample s = testing::field_sample(*field, x, y);
    // Parallel to −rotation with a positive weight.
    EXPECT_NEAR(s.dx * rotation.y - s.dy * rotation.x, 0.0f, 1e-3f) << offset.x;
    // The cross product is also 0 for a zero sample or one that points along the rotation; the
    // strict sign of the dot product rules out both.
    EXPECT_LT(s.dx * rotation.x + s.dy * rotation.y, 0.0f) << offset.x;
  }
}

}  // namespace
}  // namespace engine
