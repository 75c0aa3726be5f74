#include "portrait_retouching/body_reshaping/neck_warp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/log_capture.h"

namespace engine {
namespace {

constexpr uint32_t kNeckWidth = 200;
constexpr uint32_t kNeckHeight = 260;

// Shoulders at row 150 about column 100, nose `rise` rows above them.
BodyPose neck_pose(float rise, float nose_x = 100.0f) {
  BodyPose pose;
  pose.keypoints[0] = {nose_x, 150.0f - rise};
  pose.keypoints[5] = {70.0f, 150.0f};
  pose.keypoints[6] = {130.0f, 150.0f};
  for (std::size_t i : {0, 5, 6}) pose.scores[i] = 0.9f;
  return pose;
}

// A face whose class-1 mask covers face-space columns and rows 128 … 383, carried to the image at a
// quarter scale with its corner at (tx, ty): image columns tx + 32 … tx + 95.
RetouchFace parsed_face(float tx, float ty) {
  RetouchFace face;
  face.box = {tx + 32.0f, ty + 32.0f, 64.0f, 64.0f};
  FaceParsingEntry parsing;
  parsing.affine = {0.25f, 0.0f, tx, 0.0f, 0.25f, ty};
  std::vector<float> mask(512 * 512, 0.0f);
  for (std::size_t v = 128; v < 384; ++v)
    for (std::size_t u = 128; u < 384; ++u) mask[v * 512 + u] = 1.0f;
  parsing.masks.emplace(1u, std::move(mask));
  face.parsing = std::move(parsing);
  return face;
}

float flow_dx(const DenseFlow& f, uint32_t x, uint32_t y) { return f.values[(std::size_t{y} * f.width + x) * 2]; }
float flow_dy(const DenseFlow& f, uint32_t x, uint32_t y) { return f.values[(std::size_t{y} * f.width + x) * 2 + 1]; }

TEST(NeckWarp, UprightPersonMovesOnlyAVerticalStrip) {
  const std::vector faces{parsed_face(52.0f, 20.0f)};
  const BodyPose pose = neck_pose(60.0f);
  const HeadSpan head = measure_head_span(faces, kNeckWidth, kNeckHeight, pose);
  ASSERT_TRUE(head.valid);
  // Columns 84 … 147 relative to the shoulder midpoint at column 100 (the last column rounds outwards).
  EXPECT_NEAR(head.span, 63.0f, 1.01f);
  EXPECT_NEAR(head.centre, 15.5f, 1.01f);
  const auto field = build_neck_field(kNeckWidth, kNeckHeight, pose, head, 1.0f);
  ASSERT_TRUE(field);
  EXPECT_FLOAT_EQ(flow_dx(*field, 115, 120), 0.0f);
  EXPECT_GT(flow_dy(*field, 115, 120), 0.5f);  // the head moves up: rows sample from below
  EXPECT_FLOAT_EQ(flow_dy(*field, 2, 120), 0.0f);
  EXPECT_FLOAT_EQ(flow_dy(*field, 197, 120), 0.0f);
  EXPECT_FLOAT_EQ(flow_dy(*field, 115, 200), 0.0f);  // below the shoulders
}

TEST(NeckWarp, ParametersFollowTheSlider) {
  const BodyPose pose = neck_pose(60.0f);
  EXPECT_FLOAT_EQ(neck_warp_params(kNeckWidth, kNeckHeight, pose, {}, 1.0f).scale, 1.1f);
  EXPECT_FLOAT_EQ(neck_warp_params(kNeckWidth, kNeckHeight, pose, {}, -1.0f).scale, 0.9f);
  EXPECT_FLOAT_EQ(neck_warp_params(kNeckWidth, kNeckHeight, pose, {}, 5.0f).scale, 1.1f);
  BodyPose lower = pose;
  for (std::size_t i : {0, 5, 6}) lower.keypoints[i].y += 70.0f;
  const NeckWarpParams p = neck_warp_params(kNeckWidth, kNeckHeight, lower, {}, 1.0f);
  ASSERT_TRUE(p.valid);
  EXPECT_FLOAT_EQ(p.neck_len, 42.0f);  // chin at 0.7 of the way to the nose
  EXPECT_FLOAT_EQ(p.core, 0.38f * 60.0f);
  EXPECT_FLOAT_EQ(p.centre, 0.0f);
  // Head top 1.1 head heights above the nose, 22 rows above that, a band of 30 rows.
  EXPECT_FLOAT_EQ(p.ramp_bottom, 160.0f - 66.0f - 22.0f);
  EXPECT_FLOAT_EQ(p.ramp_top, 160.0f - 66.0f - 22.0f - 30.0f);
}

TEST(NeckWarp, HeadNearTheTopFadesFromRowZero) {
  BodyPose pose = neck_pose(60.0f);
  pose.keypoints[0].y = 20.0f;
  pose.keypoints[5].y = pose.keypoints[6].y = 80.0f;
  const NeckWarpParams p = neck_warp_params(kNeckWidth, kNeckHeight, pose, {}, 0.5f);
  ASSERT_TRUE(p.valid);
  EXPECT_FLOAT_EQ(p.ramp_top, 0.0f);
  EXPECT_FLOAT_EQ(p.ramp_bottom, std::min(std::max(0.18f * 60.0f, 6.0f), 22.0f));
}

TEST(NeckWarp, NotValidWhereTheGeometryLeavesNoRoom) {
  struct Case {
    const char* name;
    BodyPose pose;
    uint32_t width;
  };
  const Case cases[] = {
      {"bowed head", neck_pose(7.0f), kNeckWidth},
      {"nose 8 px above", neck_pose(8.0f), kNeckWidth},
      // The chin range would cross with the nose 8 to 14 px above the shoulders.
      {"nose 10 px above", neck_pose(10.0f), kNeckWidth},
      {"nose 13 px above", neck_pose(13.0f), kNeckWidth},
      // The feather range would cross in images narrower than about 57 px.
      {"57 px wide", neck_pose(60.0f), 57},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(neck_warp_params(c.width, kNeckHeight, c.pose, {}, 1.0f).valid) << c.name;
    EXPECT_FALSE(build_neck_field(c.width, kNeckHeight, c.pose, {}, 1.0f)) << c.name;
  }
  EXPECT_TRUE(neck_warp_params(58, kNeckHeight, neck_pose(60.0f), {}, 1.0f).valid);
}

TEST(NeckWarp, EqualFaceAreasLetTheLaterFaceDecide) {
  const std::vector faces{parsed_face(0.0f, 20.0f), parsed_face(100.0f, 20.0f)};
  const HeadSpan head = measure_head_span(faces, kNeckWidth, kNeckHeight, BodyPose{});
  ASSERT_TRUE(head.valid);
  // No axis: image columns 132 … 195.
  EXPECT_NEAR(head.centre, 163.5f, 1.01f);
}

TEST(NeckWarp, StepWithoutFieldCopiesAndLogsNone) {
  testing::LogCapture log;
  WorkingRgb image{std::vector<float>(std::size_t{kNeckWidth} * kNeckHeight * 3, 0.25f), kNeckWidth, kNeckHeight};
  const WorkingRgb out = neck_length_warp(image, {}, neck_pose(7.0f), 1.0f);
  EXPECT_EQ(out.data, image.data);
  EXPECT_TRUE(testing::contains(log, "[Warp] 脖子长度(纵向带+warp, head_span=None): "));
}

TEST(NeckWarp, CpuWarpSamplesTheDisplacedPosition) {
  WorkingRgb image{std::vector<float>(std::size_t{kNeckWidth} * kNeckHeight * 3), kNeckWidth, kNeckHeight};
  for (std::size_t y = 0; y < kNeckHeight; ++y)
    for (std::size_t k = 0; k < std::size_t{kNeckWidth} * 3; ++k) image.data[y * kNeckWidth * 3 + k] = static_cast<float>(y);
  testing::LogCapture log;
  const std::vector faces{parsed_face(52.0f, 20.0f)};
  const BodyPose pose = neck_pose(60.0f);
  const WorkingRgb out = neck_length_warp(image, faces, pose, 1.0f);
  const auto field = build_neck_field(kNeckWidth, kNeckHeight, pose, measure_head_span(faces, kNeckWidth, kNeckHeight, pose), 1.0f);
  ASSERT_TRUE(field);
  EXPECT_NEAR(out.data[(120 * kNeckWidth + 115) * 3], 120.0f + flow_dy(*field, 115, 120), 1e-3f);
  EXPECT_TRUE(testing::contains(log, "head_span=Some("));
}

}  // namespace
}  // namespace engine
