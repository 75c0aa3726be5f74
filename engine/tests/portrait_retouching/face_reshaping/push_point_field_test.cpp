/*
 * Pins down the field that push points make. Each point adds -direction × strength × (1 - d²/r²)²
 * to the pixels inside its radius, contributions sum, and a protect mask scales the sum by 1 -
 * mask. push_point_field applies this over a region the caller chooses; gpu_face_warp_fields
 * derives the region from the points and the photo size, gives no value when nothing is left, and
 * must match the CPU result.
 */
#include "portrait_retouching/face_reshaping/push_point_field.h"

#include <gtest/gtest.h>

#include <vector>

#include "portrait_retouching/face_reshaping/face_warp_fields.h"
#include "support/installed_gpu_context.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// A 21 × 21 region centred on the point (10, 10).
constexpr FieldRegion kPushRegion{0, 0, 21, 21};

float push_dx_at(const DisplacementField& field, std::size_t x, std::size_t y) { return field.dx[y * field.width + x]; }

struct PushCase {
  const char* name;
  std::vector<PushPt> points;
  std::size_t x;
  std::size_t y;
  float dx;
  float dy;
};

// Pixel 14 is 4 from the point with radius 8, so d²/r² is 0.25 and the weight 0.75² = 0.5625; at
// pixel 18 the ratio is 1 and the weight 0. Distance is taken from the whole-numbered pixel
// position, without adding 0.5: pixel 10 gets the full weight.
TEST(PushPointField, PerPixelRule) {
  const PushPt right{10.0f, 10.0f, 8.0f, 3.0f, 1.0f, 0.0f};
  const PushPt down{10.0f, 10.0f, 8.0f, 2.0f, 0.0f, 1.0f};
  const std::vector<PushCase> cases = {
      {"centre takes -dir*strength", {right}, 10, 10, -3.0f, 0.0f},
      {"half radius weighs 0.5625", {right}, 14, 10, -3.0f * 0.5625f, 0.0f},
      {"the rim gives nothing", {right}, 18, 10, 0.0f, 0.0f},
      {"beyond the rim gives nothing", {right}, 20, 20, 0.0f, 0.0f},
      {"radius 0 gives nothing", {PushPt{10.0f, 10.0f, 0.0f, 3.0f, 1.0f, 0.0f}}, 10, 10, 0.0f, 0.0f},
      {"two identical points double", {right, right}, 14, 10, -6.0f * 0.5625f, 0.0f},
      {"directions add per axis", {right, down}, 10, 10, -3.0f, -2.0f},
      {"no points", {}, 10, 10, 0.0f, 0.0f},
  };
  for (const PushCase& c : cases) {
    const DisplacementField field = push_point_field(c.points, kPushRegion, nullptr);
    ASSERT_EQ(field.dx.size(), 21u * 21u) << c.name;
    EXPECT_FLOAT_EQ(push_dx_at(field, c.x, c.y), c.dx) << c.name;
    EXPECT_FLOAT_EQ(field.dy[c.y * 21 + c.x], c.dy) << c.name;
  }
}

TEST(PushPointField, RegionOffsetUsesImageCoordinates) {
  const PushPt point{30.0f, 40.0f, 4.0f, 1.0f, 0.0f, 1.0f};
  const DisplacementField field = push_point_field(std::vector{point}, FieldRegion{28, 38, 5, 5}, nullptr);
  EXPECT_EQ(field.x0, 28);
  EXPECT_EQ(field.y0, 38);
  // Row 2, column 2 of a region starting at (28, 38) is photo pixel (30, 40), the point itself.
  EXPECT_FLOAT_EQ(field.dy[2 * 5 + 2], -1.0f);
  EXPECT_FLOAT_EQ(field.dy[0], -(1.0f - 0.5f) * (1.0f - 0.5f));  // distance sqrt(8), ratio² 0.5
}

TEST(PushPointField, ProtectMaskOfOnesFreezesAndHalfHalves) {
  const std::vector<PushPt> points{PushPt{10.0f, 10.0f, 8.0f, 3.0f, 0.6f, 0.8f}};
  const DisplacementField free = push_point_field(points, kPushRegion, nullptr);
  const FloatGrid ones(21, 21, 1.0f);
  const FloatGrid halves(21, 21, 0.5f);
  const DisplacementField frozen = push_point_field(points, kPushRegion, &ones);
  const DisplacementField halved = push_point_field(points, kPushRegion, &halves);
  for (std::size_t k = 0; k < free.dx.size(); ++k) {
    EXPECT_EQ(frozen.dx[k], 0.0f);
    EXPECT_EQ(frozen.dy[k], 0.0f);
    EXPECT_FLOAT_EQ(halved.dx[k], 0.5f * free.dx[k]);
    EXPECT_FLOAT_EQ(halved.dy[k], 0.5f * free.dy[k]);
  }
}

TEST(FaceWarpFields, RegionIsTheDiscsPlusOnePixelClippedToTheImage) {
  // The discs span x -5 to 15 and 36 to 44, y 40 to 60 and 56 to 64. One pixel more on each side
  // gives x -6 to 45 and y 39 to 65, which the 100 × 64 photo cuts to 0 to 45 and 39 to 63.
  const std::vector<PushPt> points{PushPt{5.0f, 50.0f, 10.0f, 2.0f, 1.0f, 0.0f}, PushPt{40.0f, 60.0f, 4.0f, 1.0f, 0.0f, 1.0f}};
  const auto field = gpu_face_warp_fields(100, 64, points, nullptr);
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->x0, 0);
  EXPECT_EQ(field->y0, 39);
  EXPECT_EQ(field->width, 46u);   // up to 40 + 4 + 1
  EXPECT_EQ(field->height, 25u);  // clipped at row 63
  EXPECT_EQ(*field, push_point_field(points, FieldRegion{0, 39, 46, 25}, nullptr));
}

TEST(FaceWarpFields, NoPointsOrNoPixelLeftGiveNoField) {
  EXPECT_FALSE(gpu_face_warp_fields(50, 50, std::vector<PushPt>{}, nullptr).has_value());
  // This disc covers x 75 to 85 and y 85 to 95, wholly outside the 50 × 50 photo.
  const std::vector<PushPt> outside{PushPt{80.0f, 90.0f, 5.0f, 1.0f, 1.0f, 0.0f}};
  EXPECT_FALSE(gpu_face_warp_fields(50, 50, outside, nullptr).has_value());
}

TEST(FaceWarpFields, FeaturesFreezeTheFieldOverThemOnBothPaths) {
  const std::vector<PushPt> points{PushPt{30.0f, 30.0f, 20.0f, 4.0f, 1.0f, 0.0f}};
  FloatGrid square(64, 64);
  for (std::size_t y = 20; y < 40; ++y)
    for (std::size_t x = 20; x < 40; ++x) square.at(y, x) = 1.0f;
  const ClassMask features(std::move(square));
  const auto cpu = gpu_face_warp_fields(64, 64, points, &features);
  ASSERT_TRUE(cpu.has_value());
  // Turns photo pixel (30, 30) into an index of the region. The region follows from the points and
  // not from the mask, so the same index serves the unprotected field below.
  const std::size_t centre = static_cast<std::size_t>(30 - cpu->y0) * cpu->width + static_cast<std::size_t>(30 - cpu->x0);
  EXPECT_NEAR(cpu->dx[centre], 0.0f, 1e-5f);
  const auto unprotected = gpu_face_warp_fields(64, 64, points, nullptr);
  EXPECT_FLOAT_EQ(unprotected->dx[centre], -4.0f);
  // A mask of another size than the photo is ignored rather than stretched: the result is that of
  // no mask.
  const ClassMask wrongSize(FloatGrid(32, 32, 1.0f));
  EXPECT_EQ(gpu_face_warp_fields(64, 64, points, &wrongSize), unprotected);
  testing::LogCapture log;
  const testing::InstalledGpuContext gpu;  // the gather fails and the CPU answers without a word
  EXPECT_EQ(gpu_face_warp_fields(64, 64, points, &features), cpu);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace engine
