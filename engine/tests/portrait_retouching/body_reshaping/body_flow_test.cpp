/*
 * Checks the body flow from its parts up to the fused result. A pose and slider settings become
 * push centres, the centres are gathered into a dense field of two values per pixel, and the
 * model's flow for a crop is placed in the whole image and shortened by magnitude. One fixed pose
 * and a constant model flow are shared by the tests, so expected values can be worked out by hand.
 * The GPU entry points are held to the CPU results, with a context whose passes are unavailable
 * and with no context.
 */
#include "portrait_retouching/body_reshaping/body_flow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/installed_gpu_context.h"
#include "support/log_capture.h"

namespace engine {
namespace {

BodyPose flow_pose() {
  BodyPose pose;
  const FacePoint points[kBodyKeypointCount] = {{100, 40},  {95, 35},   {105, 35},  {90, 38},   {110, 38},  {80, 80},
                                                {120, 80},  {70, 120},  {130, 120}, {65, 160},  {135, 160}, {88, 160},
                                                {112, 160}, {88, 220},  {112, 220}, {88, 280},  {112, 280}};
  for (std::size_t i = 0; i < kBodyKeypointCount; ++i) {
    pose.keypoints[i] = points[i];
    pose.scores[i] = 0.9f;
  }
  return pose;
}

// A 30 × 30 crop at the image's corner, padded by 1 on each side, in a 60 × 60 image; the model flow is
// (c, c) everywhere.
FbbrPrecompute corner_precompute(float c) {
  FbbrPrecompute p;
  // The buffer must hold two values for each cell of the model's square output; a shorter one is
  // refused by the fused flow, as a test below shows.
  p.flow.assign(std::size_t{kBodyFlowSide} * kBodyFlowSide * 2, c);
  p.roi_width = p.roi_height = 30;
  p.roi_width_pad = p.roi_height_pad = 1;
  p.paded_roi_w = p.paded_roi_h = 32;
  p.img_w = p.img_h = 60;
  return p;
}

// The field is stored row by row with x and y displacement side by side, so ch is 0 for x and 1
// for y.
float flow_at(const DenseFlow& f, uint32_t x, uint32_t y, int ch) { return f.values[(std::size_t{y} * f.width + x) * 2 + ch]; }

TEST(BodyFlow, CentreCountsPerGroup) {
  struct Case {
    const char* name;
    BodySlimming sliders;
    std::size_t count;
  };
  // Sliders are in the order neck, arms, waist, legs. Arms and legs have four segments of 12
  // centres each, 48 per group, and all groups give 16 + 48 + 10 + 48 = 122. A negative slider
  // adds no centres, just like zero.
  const Case cases[] = {{"neck", {0.5f, 0, 0, 0}, 16},
                        {"arms", {0, 0.5f, 0, 0}, 48},
                        {"waist", {0, 0, 0.5f, 0}, 10},
                        {"legs", {0, 0, 0, 0.5f}, 48},
                        {"all", {1, 1, 1, 1}, 122},
                        {"none", {0, -1, 0, 0}, 0}};
  for (const Case& c : cases) EXPECT_EQ(body_flow_centers(flow_pose(), c.sliders).size(), c.count) << c.name;
}

TEST(BodyFlow, LimbsNeedTwoUsableEndsTenPixelsApart) {
  BodyPose pose = flow_pose();
  pose.scores[9] = 0.3f;                 // left wrist not above the minimum: the left forearm goes
  // The elbow is at (130, 120), so the distance is √(1 + 81), about 9.06 and under ten. With both
  // forearms gone, the two upper arms leave 2 × 12 = 24 centres.
  pose.keypoints[10] = {131.0f, 129.0f};  // right forearm 9.85 px long
  EXPECT_EQ(body_flow_centers(pose, {0, 1.0f, 0, 0}).size(), 24u);
}

TEST(BodyFlow, NeckNeedsTheNoseTenPixelsFromTheShoulders) {
  BodyPose pose = flow_pose();
  // The nose is straight above the shoulders' midpoint (100, 80). At 70.01 it is 9.99 px away and
  // the neck is dropped; at 70 it is exactly ten and is kept, so the limit is inclusive.
  pose.keypoints[0] = {100.0f, 70.01f};
  EXPECT_EQ(body_flow_centers(pose, {1.0f, 0, 0, 0}).size(), 0u);
  pose.keypoints[0] = {100.0f, 70.0f};
  EXPECT_EQ(body_flow_centers(pose, {1.0f, 0, 0, 0}).size(), 16u);
}

TEST(BodyFlow, LimbCentresPushOutwards) {
  std::vector<Center> centres;
  // The limb's half width is 0.45 × 60 = 27 px, and the rest follows from it: sigma 13.5, largest
  // push 0.81, and a centre 0.45 × 27 = 12.15 px off the axis, at x 75.85. The first two centres
  // are a pair on opposite sides, each pointing away from the limb.
  add_limb_centers(centres, flow_pose(), 11, 13, 1.0f, 0.45f);  // a vertical thigh, 60 px
  ASSERT_EQ(centres.size(), 12u);
  EXPECT_FLOAT_EQ(centres[0].sigma, 0.5f * 0.45f * 60.0f);
  EXPECT_FLOAT_EQ(centres[0].max_disp, 0.03f * 0.45f * 60.0f);
  EXPECT_FLOAT_EQ(centres[0].cx, 88.0f - 0.45f * 0.45f * 60.0f);
  EXPECT_FLOAT_EQ(centres[0].dir_x, -1.0f);
  EXPECT_FLOAT_EQ(centres[1].dir_x, 1.0f);
}

TEST(BodyFlow, GatherStopsAtTwoAndAHalfSigma) {
  // Centre (10, 10), direction +x, sigma 2, largest push 3. The cut-off radius is 2.5 × 2 = 5, and
  // a pixel exactly 5 away already gets zero. At distance 4 the Gaussian gives 3 × exp(-16 / 8),
  // about 0.41.
  const Center c{10.0f, 10.0f, 1.0f, 0.0f, 2.0f, 3.0f, 0.0f, 0.0f};
  const DenseFlow f = gather_center_flow(std::span(&c, 1), 20, 20);
  EXPECT_FLOAT_EQ(flow_at(f, 15, 10, 0), 0.0f);
  EXPECT_FLOAT_EQ(flow_at(f, 10, 15, 0), 0.0f);
  EXPECT_NEAR(flow_at(f, 14, 10, 0), 3.0f * std::exp(-16.0f / 8.0f), 1e-6f);
  EXPECT_FLOAT_EQ(flow_at(f, 10, 10, 0), 3.0f);
  EXPECT_FLOAT_EQ(flow_at(f, 10, 10, 1), 0.0f);
}

TEST(BodyFlow, MagnitudeFilterShortensByThreePixels) {
  // Each pair is one vector, shortened along its own direction and never below zero. (2.9, 0)
  // vanishes; (3, 4) has length 5, keeps 2, and so is scaled by 2 / 5 to (1.2, 1.6).
  std::vector<float> flow{2.9f, 0.0f, 3.0f, 4.0f};
  filter_flow_by_magnitude(flow);
  EXPECT_NEAR(flow[0], 0.0f, 1e-6f);
  EXPECT_NEAR(flow[1], 0.0f, 1e-6f);
  EXPECT_NEAR(flow[2], 1.2f, 1e-5f);
  EXPECT_NEAR(flow[3], 1.6f, 1e-5f);
}

TEST(BodyFlow, SmoothingKeepsTheBorder) {
  std::vector<float> flow(5 * 4 * 2, 0.0f);
  flow[(1 * 5 + 2) * 2] = 16.0f;
  flow[0] = 7.0f;
  smooth_flow_3x3(flow, 5, 4);
  // The weights are 4, 2 and 1 sixteenths for the pixel itself, its side neighbours and its
  // diagonal ones. Getting exactly 4 here requires reading unsmoothed values: the pixel to the
  // left has become 2.4375 and would otherwise add to the sum.
  EXPECT_FLOAT_EQ(flow[(1 * 5 + 2) * 2], 4.0f);
  EXPECT_FLOAT_EQ(flow[(2 * 5 + 2) * 2], 2.0f);
  EXPECT_FLOAT_EQ(flow[(1 * 5 + 1) * 2], 2.0f + 7.0f / 16.0f);  // the border pixel feeds its neighbour
  EXPECT_FLOAT_EQ(flow[0], 7.0f);
}

TEST(BodyFlow, CropAtTheBorderKeepsTheCropAndRampsItsMargins) {
  // The crop touches the image's left and top edges, so no ramp is needed there and pixel (0, 0)
  // keeps the full vector. The flow fades to the right and below, over 10 pixels.
  const auto flow = fused_body_flow_cpu(corner_precompute(1.0f), flow_pose(), 1.0f, {}, nullptr);
  ASSERT_TRUE(flow);
  ASSERT_EQ(flow->values.size(), std::size_t{60} * 60 * 2);
  // Inside the crop: 6.4 px each way, shortened by 3 px along the diagonal.
  const float full = (6.4f * std::sqrt(2.0f) - 3.0f) / std::sqrt(2.0f);
  EXPECT_NEAR(flow_at(*flow, 0, 0, 0), full, 1e-4f);
  EXPECT_NEAR(flow_at(*flow, 29, 29, 1), full, 1e-4f);
  // Five columns into the right margin of 10: half the vector before the filter.
  EXPECT_NEAR(flow_at(*flow, 34, 10, 0), (3.2f * std::sqrt(2.0f) - 3.0f) / std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(flow_at(*flow, 50, 10, 0), 0.0f, 1e-6f);
}

TEST(BodyFlow, UnusablePrecomputeGivesNoFlow) {
  FbbrPrecompute empty = corner_precompute(1.0f);
  empty.roi_width = 0;
  EXPECT_FALSE(fused_body_flow_cpu(empty, flow_pose(), 1.0f, {}, nullptr));
  FbbrPrecompute short_flow = corner_precompute(1.0f);
  short_flow.flow.resize(100);
  // The GPU entry point takes the strength last, after sliders and mask; the CPU one takes it
  // before them.
  EXPECT_FALSE(gpu_fused_body_flow(short_flow, flow_pose(), {}, nullptr, 1.0f));
}

TEST(BodyFlow, ProtectMaskWeakensOnlyTheCentres) {
  FbbrPrecompute p = corner_precompute(1.0f);
  p.img_w = 200;
  p.img_h = 300;
  // Rows come first here: the image is 200 wide and 300 high.
  const FloatGrid everywhere(300, 200, 1.0f);
  const auto ai_only = fused_body_flow_cpu(p, flow_pose(), 1.0f, {}, nullptr);
  const auto masked = fused_body_flow_cpu(p, flow_pose(), 1.0f, {0, 0, 1.0f, 0}, &everywhere);
  ASSERT_TRUE(ai_only && masked);
  // A mask of 1 everywhere removes the slider's push completely, and the model's flow passes
  // through unchanged. The unmasked run below shows that the same slider does have an effect.
  EXPECT_EQ(masked->values, ai_only->values);
  const auto unmasked = fused_body_flow_cpu(p, flow_pose(), 1.0f, {0, 0, 1.0f, 0}, nullptr);
  EXPECT_NE(unmasked->values, ai_only->values);
  const DenseFlow extra = extra_body_flow(flow_pose(), 200, 300, {0, 0, 1.0f, 0}, &everywhere);
  EXPECT_TRUE(std::all_of(extra.values.begin(), extra.values.end(), [](float v) { return v == 0.0f; }));
}

TEST(BodyFlow, GpuFailuresFallBackToTheCpuPasses) {
  testing::InstalledGpuContext gpu;
  testing::LogCapture log;
  // The legs slider supplies centres, so the extra-flow pass is attempted as well and logs its own
  // fallback. Whichever step fails, the result has to equal the CPU's exactly.
  const auto flow = gpu_fused_body_flow(corner_precompute(1.0f), flow_pose(), {0, 0, 0, 1.0f}, nullptr, 1.0f);
  ASSERT_TRUE(flow);
  EXPECT_EQ(*flow, *fused_body_flow_cpu(corner_precompute(1.0f), flow_pose(), 1.0f, {0, 0, 0, 1.0f}, nullptr));
  EXPECT_TRUE(testing::contains(log, "[fbbr] GPU 链式管线失败: fused_body_flow 不可用"));
  EXPECT_TRUE(testing::contains(log, "[fbbr] GPU fused body flow 失败，回退 CPU"));
  EXPECT_TRUE(testing::contains(log, "[fbbr] GPU extra_flow 失败，回退 CPU: extra_flow_gather 不可用"));
}

TEST(BodyFlow, WithoutAContextNothingIsLogged) {
  testing::LogCapture log;
  const DenseFlow flow = gpu_extra_body_flow(flow_pose(), 200, 300, {0, 0, 1.0f, 0}, nullptr);
  EXPECT_EQ(flow, extra_body_flow(flow_pose(), 200, 300, {0, 0, 1.0f, 0}, nullptr));
  EXPECT_FALSE(testing::contains(log, "[fbbr]"));
  // Zero strength with no slider leaves nothing to apply, which is reported as no flow and not as
  // a field of zeros.
  EXPECT_FALSE(gpu_fused_body_flow(corner_precompute(1.0f), flow_pose(), {}, nullptr, 0.0f));
}

}  // namespace
}  // namespace engine
