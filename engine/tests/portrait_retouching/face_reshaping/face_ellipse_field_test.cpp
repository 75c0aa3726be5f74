/*
 * Checks the field that scales a face about the centre of an ellipse fitted to its landmarks. The
 * tests fit the same ellipse themselves, then compare field values with (s − 1) × (position −
 * centre), where s = 1 / (1 − slider × strength) within the clamps. The weight of that
 * displacement depends on rho, the ellipse's normalised distance: full deep inside, half near 0.99
 * and zero beyond 1.1.
 */
#include "portrait_retouching/face_reshaping/face_ellipse_field.h"

#include <gtest/gtest.h>

#include <cmath>

#include "face_layout_fixture.h"

namespace engine {
namespace {

constexpr FaceEllipseShape kHeadShape{2.0f, 0.048f, 0.08f};
constexpr FaceEllipseShape kSmallFaceShape{1.0f, 0.062f, 0.0f};

struct EllipseProbe {
  float dx;
  float dy;
};

EllipseProbe ellipse_at(const DisplacementField& f, int32_t x, int32_t y) {
  const auto k = static_cast<std::size_t>(y - f.y0) * f.width + static_cast<std::size_t>(x - f.x0);
  return {f.dx[k], f.dy[k]};
}

// The scale factor the field applies deep inside the ellipse, read at a pixel near the centre.
float inner_scale(const DisplacementField& f, const FaceEllipse& e) {
  // The offset of 5 keeps x − e.cx between 4 and 5, so the division below stays away from zero.
  const auto x = static_cast<int32_t>(std::floor(e.cx)) + 5;
  const auto y = static_cast<int32_t>(std::floor(e.cy));
  return 1.0f + ellipse_at(f, x, y).dx / (static_cast<float>(x) - e.cx);
}

TEST(FaceEllipseField, SliderAndClampTable) {
  const auto& face = testing::standard_face();
  const FaceEllipse e = fit_face_ellipse(face.landmarks, kHeadShape);
  struct Case {
    float slider;
    FaceEllipseShape shape;
    float scale;
  };
  // The slider is held to ±1 and its product with the strength to ±0.075. Slider 10 acts like 1
  // and gives 1 / 0.952; −2 with 0.062 gives 1 / 1.062, not the 1 / 1.075 an unclamped slider
  // would reach; strength 0.5 gives 1 / 0.925 or 1 / 1.075.
  for (const Case c : {Case{1.0f, kHeadShape, 1.0f / 0.952f}, Case{10.0f, kHeadShape, 1.0f / 0.952f},
                       Case{-2.0f, {2.0f, 0.062f, 0.08f}, 1.0f / 1.062f}, Case{1.0f, {2.0f, 0.5f, 0.08f}, 1.0f / 0.925f},
                       Case{-1.0f, {2.0f, 0.5f, 0.08f}, 1.0f / 1.075f}}) {
    const auto field = face_ellipse_field(400, 400, face.landmarks, c.slider, c.shape);
    ASSERT_TRUE(field.has_value()) << c.slider;
    EXPECT_NEAR(inner_scale(*field, e), c.scale, 1e-4f) << c.slider << " " << c.shape.strength;
  }
  EXPECT_FALSE(face_ellipse_field(400, 400, face.landmarks, 0.00005f, kHeadShape).has_value());
}

TEST(FaceEllipseField, ExactScalingInsideAndHalfWeightAtRho099) {
  const auto& face = testing::standard_face();
  const FaceEllipse e = fit_face_ellipse(face.landmarks, kSmallFaceShape);
  const auto field = face_ellipse_field(400, 400, face.landmarks, 1.0f, kSmallFaceShape);
  ASSERT_TRUE(field.has_value());
  // s ≈ 1.0661, so a pixel 10 columns from the centre has a dx of about 0.66.
  const float s = 1.0f / (1.0f - 0.062f);
  const auto y = static_cast<int32_t>(std::lround(e.cy));
  // Without this flag the half-weight check could go unrun if no pixel of the row fell near rho
  // 0.99.
  bool sawHalf = false;
  for (int32_t x = field->x0; x < field->x0 + static_cast<int32_t>(field->width); ++x) {
    const float rho = e.rho(static_cast<float>(x), static_cast<float>(y));
    const EllipseProbe probe = ellipse_at(*field, x, y);
    if (rho <= 0.5f) {
      EXPECT_NEAR(probe.dx, (s - 1.0f) * (static_cast<float>(x) - e.cx), 1e-4f) << x;
      EXPECT_NEAR(probe.dy, (s - 1.0f) * (static_cast<float>(y) - e.cy), 1e-4f) << x;
    } else if (std::abs(rho - 0.99f) < 0.01f) {
      EXPECT_NEAR(probe.dx / ((s - 1.0f) * (static_cast<float>(x) - e.cx)), 0.5f, 0.1f) << x;
      sawHalf = true;
    } else if (rho > 1.1f) {
      EXPECT_EQ(probe.dx, 0.0f) << x;
    }
  }
  EXPECT_TRUE(sawHalf);
}

TEST(FaceEllipseField, EveryContourAndBrowPointLiesWithinSevenTenths) {
  const auto& face = testing::standard_face();
  const FaceEllipse e = fit_face_ellipse(face.landmarks, kSmallFaceShape);
  // Staying within 0.7 keeps the contour and brows clear of rho 0.99, where the weight is down to
  // half; the extra 0.0001 absorbs rounding.
  for (std::size_t k = 0; k <= 32; ++k) EXPECT_LE(e.rho(face.landmarks[k].x, face.landmarks[k].y), 0.7001f) << k;
  for (std::size_t k = 43; k <= 51; ++k) EXPECT_LE(e.rho(face.landmarks[k].x, face.landmarks[k].y), 0.7001f) << k;
  EXPECT_GE(e.ry, 1.06f * e.rx - 1e-3f);
}

TEST(FaceEllipseField, AFaceAtTheBorderIsClippedWithoutRenormalising) {
  const auto face = testing::frontal_face({.width = 400, .height = 400, .scale = 0.7f, .tx = -120.0f, .ty = 10.0f});
  const FaceEllipse e = fit_face_ellipse(face.landmarks, kHeadShape);
  const auto field = face_ellipse_field(400, 400, face.landmarks, 0.5f, kHeadShape);
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->x0, 0);
  EXPECT_LE(field->x0 + static_cast<int32_t>(field->width), 400);
  EXPECT_LE(field->y0 + static_cast<int32_t>(field->height), 400);
  const float s = 1.0f / (1.0f - 0.048f * 0.5f);
  const auto y = static_cast<int32_t>(std::lround(e.cy));
  // Column 0 cuts through the ellipse, yet it must hold the same displacement as without the cut:
  // the rectangle shrinks and the values are not adapted to it.
  EXPECT_NEAR(ellipse_at(*field, 0, y).dx, (s - 1.0f) * (0.0f - e.cx), 1e-3f);
}

}  // namespace
}  // namespace engine
