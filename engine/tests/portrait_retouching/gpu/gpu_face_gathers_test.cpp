// The face displacement gathers on the GPU: the push points' rule and the band stretch per pixel, both
// against their CPU fields on generated primitives, and what the operations refuse or fail with.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/face_reshaping/band_stretch_field.h"
#include "portrait_retouching/face_reshaping/face_warp_fields.h"
#include "portrait_retouching/face_reshaping/push_point_field.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine::testing {
namespace {

using GpuFaceGathers = GpuTest;

// A size mismatch is reported, and the loop then stays within the shorter vector. Two empty
// vectors give 0.
float gather_difference(const std::vector<float>& a, const std::vector<float>& b) {
  EXPECT_EQ(a.size(), b.size());
  float worst = 0.0f;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// The fields are filled in the order centre x, centre y, radius, strength and direction x, y. A
// braced list is evaluated left to right, so the draws happen in a fixed order for a given
// generator state. The radius is at least 2, and directions are not normalised.
std::vector<PushPt> random_points(std::mt19937& rng, std::size_t count) {
  std::uniform_real_distribution<float> pos(0.0f, 60.0f);
  std::uniform_real_distribution<float> radius(2.0f, 25.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<PushPt> points;
  for (std::size_t i = 0; i < count; ++i) points.push_back({pos(rng), pos(rng), radius(rng), 3.0f * unit(rng), unit(rng), unit(rng)});
  return points;
}

TEST_F(GpuFaceGathers, PushPointsFollowTheRadialRule) {
  const PushPt right{10.0f, 10.0f, 8.0f, 3.0f, 1.0f, 0.0f};
  struct Case {
    const char* name;
    std::vector<PushPt> points;
    std::size_t x;
    std::size_t y;
    float dx;
  };
  // The weight is (1 - d^2/r^2)^2. At distance 4 of radius 8 that is 0.75^2 = 0.5625, and for the
  // second point, 2 pixels away, (15/16)^2 = 0.87890625. The sign is negative because the field
  // says where a pixel reads from: content pushed to the right is fetched from the left.
  const std::vector<Case> cases = {
      {"the centre takes -strength", {right}, 10, 10, -3.0f},
      {"half the radius weighs 0.5625", {right}, 14, 10, -3.0f * 0.5625f},
      {"the rim gives nothing", {right}, 18, 10, 0.0f},
      {"two overlapping points add", {right, PushPt{12.0f, 10.0f, 8.0f, 1.0f, 1.0f, 0.0f}}, 10, 10, -3.0f - 0.87890625f},
  };
  for (const Case& c : cases) {
    auto field = gpu_push_point_gather(c.points, 0, 0, 21, 21, nullptr);
    ASSERT_TRUE(field) << c.name << ": " << field.error();
    EXPECT_NEAR(field->dx[c.y * 21 + c.x], c.dx, 1e-5f) << c.name;
    // The points push along x, so dy must be exactly 0.
    EXPECT_EQ(field->dy[c.y * 21 + c.x], 0.0f) << c.name;
  }
}

TEST_F(GpuFaceGathers, PushPointsMatchTheCpuFieldWithAndWithoutProtection) {
  std::mt19937 rng(7);
  const std::vector<PushPt> points = random_points(rng, 12);
  // The region starts away from the origin, so a shader that forgot to add x0 and y0 to its pixel
  // position would differ from the CPU.
  const FieldRegion region{3, 5, 57, 49};
  FloatGrid protect(region.height, region.width);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (float& v : protect.values) v = unit(rng);
  // One pixel gets full protection, for the exact check at the end of the test.
  protect.values[0] = 1.0f;
  for (const FloatGrid* mask : std::vector<const FloatGrid*>{nullptr, &protect}) {
    auto gpu = gpu_push_point_gather(points, region.x0, region.y0, 57, 49, mask);
    ASSERT_TRUE(gpu) << gpu.error();
    const DisplacementField cpu = push_point_field(points, region, mask);
    EXPECT_EQ(gpu->x0, 3);
    EXPECT_EQ(gpu->y0, 5);
    EXPECT_LE(gather_difference(gpu->dx, cpu.dx), 1e-4f);
    EXPECT_LE(gather_difference(gpu->dy, cpu.dy), 1e-4f);
  }
  auto frozen = gpu_push_point_gather(points, region.x0, region.y0, 57, 49, &protect);
  ASSERT_TRUE(frozen);
  // Full protection must cancel the displacement entirely, so the comparison has no tolerance.
  EXPECT_EQ(frozen->dx[0], 0.0f);
}

TEST_F(GpuFaceGathers, TheWholeFieldOperationGivesTheCpuFieldEitherWay) {
  std::mt19937 rng(11);
  const std::vector<PushPt> points = random_points(rng, 6);
  // The grid takes rows before columns, while the warp call below takes width before height.
  FloatGrid band(70, 80);
  for (std::size_t y = 20; y < 30; ++y)
    for (std::size_t x = 20; x < 40; ++x) band.at(y, x) = 1.0f;
  const ClassMask features(std::move(band));
  const auto on_gpu = gpu_face_warp_fields(80, 70, points, &features);
  // Declared outside the block so that the result outlives the swapped context.
  std::optional<DisplacementField> on_cpu;
  {
    SwappedGpuContext swapped(context_without_pipelines(context()));
    // Without pipelines the whole-field operation still delivers a field, unlike
    // gpu_push_point_gather, which returns an error in the same state.
    on_cpu = gpu_face_warp_fields(80, 70, points, &features);
  }
  ASSERT_TRUE(on_gpu && on_cpu);
  EXPECT_EQ(on_gpu->width, on_cpu->width);
  EXPECT_LE(gather_difference(on_gpu->dx, on_cpu->dx), 1e-4f);
  EXPECT_LE(gather_difference(on_gpu->dy, on_cpu->dy), 1e-4f);
}

TEST_F(GpuFaceGathers, PushPointFailuresAndRefusals) {
  const std::vector<PushPt> points = {{10.0f, 10.0f, 8.0f, 3.0f, 1.0f, 0.0f}};
  // One row short of the 21x21 region.
  FloatGrid wrong(20, 21);
  EXPECT_EQ(gpu_push_point_gather(points, 0, 0, 21, 21, &wrong).error(), "push_point 保护遮罩尺寸不符");
  EXPECT_EQ(gpu_push_point_gather(points, 0, 0, 0, 21, nullptr).error(), "push_point 区域为空");
  // One float per region pixel, 21 * 21 * 4 = 1764 bytes, is the largest size the check has to
  // admit: the gather runs at exactly that limit and is refused one byte below it.
  lower_storage_limit(21 * 21 * 4);
  EXPECT_TRUE(gpu_push_point_gather(points, 0, 0, 21, 21, nullptr));
  lower_storage_limit(21 * 21 * 4 - 1);
  EXPECT_EQ(gpu_push_point_gather(points, 0, 0, 21, 21, nullptr).error(), "push_point 缓冲超过 GPU 限制");
  // Clears the lowered limit first, so the errors that follow come from the missing pipelines and
  // not from the size check.
  set_gpu_test_seams({});
  SwappedGpuContext swapped(context_without_pipelines(context()));
  EXPECT_EQ(gpu_push_point_gather(points, 0, 0, 21, 21, nullptr).error(), "push_point_gather 不可用");
  EXPECT_EQ(gpu_band_stretch(std::vector<Band>{{0, 1, 2, 3, 1}}, BandStretchParams{4, 4}).error(), "band_stretch 不可用");
}

// A level face (no tilt) with its pivot at the origin: the aligned coordinate is the image row.
BandStretchParams level_band_params(uint32_t w, uint32_t h) {
  BandStretchParams p;
  p.roi_w = w;
  p.roi_h = h;
  // The spans fill the gap between the face and the region's edges. For w = 40 the face runs from
  // 10 to 29, and the shift fades over columns 0 to 10 and 29 to 39.
  p.face_left = 10.0f;
  p.face_right = float(w) - 11.0f;
  p.roi_left_f = 0.0f;
  p.roi_right_f = float(w - 1);
  p.span_left = 10.0f;
  p.span_right = 10.0f;
  return p;
}

TEST_F(GpuFaceGathers, BandsShiftFadeAndCutSmallShifts) {
  const BandStretchParams p = level_band_params(40, 60);
  // The shift ramps up from 0 at row 10 to 2.5 at row 20, holds until row 30 and falls back to 0
  // at row 40.
  const Band band{10.0f, 20.0f, 30.0f, 40.0f, 2.5f};
  struct Case {
    const char* name;
    Band band;
    std::size_t x;
    std::size_t y;
    float dy;
  };
  // Column 20 lies inside the face, so the side fade is 1 there and the row cases see the band's
  // own profile. The delta of 0.0009 passes the cut for a single band but not the later cut on the
  // total.
  const std::vector<Case> cases = {
      {"inside the stripe the shift is delta", band, 20, 25, 2.5f},
      {"at y_f nothing moves", band, 20, 10, 0.0f},
      {"at y_b nothing moves", band, 20, 40, 0.0f},
      {"a delta below 0.0001 changes nothing", Band{10, 20, 30, 40, 0.00009f}, 20, 25, 0.0f},
      {"y_u not above y_f changes nothing", Band{20, 20, 30, 40, 2.5f}, 20, 25, 0.0f},
      {"a total below 0.001 is exactly 0", Band{10, 20, 30, 40, 0.0009f}, 20, 25, 0.0f},
      {"at the region's left edge the fade is 0", band, 0, 25, 0.0f},
      {"half-way across the left span the fade is 0.5", band, 5, 25, 1.25f},
      {"at face_left the shift is full", band, 10, 25, 2.5f},
  };
  for (const Case& c : cases) {
    auto field = gpu_band_stretch(std::vector<Band>{c.band}, p);
    ASSERT_TRUE(field) << c.name << ": " << field.error();
    // The tolerance is below both tiny deltas, so a shift that slipped past a cut would show.
    EXPECT_NEAR(field->dy[c.y * 40 + c.x], c.dy, 1e-5f) << c.name;
    EXPECT_EQ(field->dx[c.y * 40 + c.x], 0.0f) << c.name;
  }
}

TEST_F(GpuFaceGathers, BandsMatchTheCpuFieldOnATiltedFace) {
  BandStretchParams p = level_band_params(64, 80);
  p.roi_left = 7;
  p.roi_top = 3;
  // The float edges must agree with the integer region: it starts at 7 and is 64 wide, so its last
  // column is 70. The spans follow from them, 20 - 7 = 13 and 70 - 58 = 12.
  p.roi_left_f = 7.0f;
  p.roi_right_f = 70.0f;
  p.face_left = 20.0f;
  p.face_right = 58.0f;
  p.span_left = 13.0f;
  p.span_right = 12.0f;
  p.cos_t = std::cos(0.2f);
  p.sin_t = std::sin(0.2f);
  p.pivot_x = 38.0f;
  p.pivot_y = 30.0f;
  // Neighbouring bands overlap, at 5 to 8 and at 30 to 35, and have opposite signs, so the sum
  // over bands is tested and not just one band at a time.
  const std::vector<Band> bands = {{-20, -10, 0, 8, 3.0f}, {5, 12, 20, 35, -4.0f}, {30, 36, 40, 50, 1.5f}};
  auto gpu = gpu_band_stretch(bands, p);
  ASSERT_TRUE(gpu) << gpu.error();
  const DisplacementField cpu = band_stretch_field(bands, p);
  EXPECT_LE(gather_difference(gpu->dx, cpu.dx), 1e-4f);
  EXPECT_LE(gather_difference(gpu->dy, cpu.dy), 1e-4f);
  // One byte less than one float per region pixel, so the output no longer fits.
  lower_storage_limit(64 * 80 * 4 - 1);
  EXPECT_EQ(gpu_band_stretch(bands, p).error(), "band_stretch 输出超过 GPU 限制");
}

}  // namespace
}  // namespace engine::testing
