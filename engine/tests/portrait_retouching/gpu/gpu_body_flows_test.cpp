// The body flows on the GPU: the slimming gather and its smoothing, and the fused chain of the model flow
// with them, against their CPU passes, with the fall-backs of every missing pipeline and size limit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_value_difference.h"
#include "portrait_retouching/body_reshaping/body_flow.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using GpuBodyFlows = GpuTest;

constexpr uint32_t kBodyW = 240;
constexpr uint32_t kBodyH = 320;
constexpr BodySlimming kEverySlimming{0.8f, 0.6f, 0.7f, 0.9f};

// A person facing the camera, scaled into the photo: nose, eyes, ears, shoulders, elbows, wrists, hips,
// knees, ankles.
BodyPose standing_pose(float scale) {
  // Offsets from the middle of the hips in units of scale, with y growing downwards. At scale 60
  // the nose lands on (120, 46) and the ankles on y = 268, inside the 240 × 320 photo; the order
  // fixes which joint an entry is.
  const FacePoint unit[kBodyKeypointCount] = {{0, -1.9f},    {-0.1f, -2},  {0.1f, -2},   {-0.2f, -1.95f},
                                              {0.2f, -1.95f}, {-0.5f, -1.3f}, {0.5f, -1.3f}, {-0.65f, -0.6f},
                                              {0.65f, -0.6f}, {-0.7f, 0},    {0.7f, 0},    {-0.3f, 0},
                                              {0.3f, 0},      {-0.3f, 0.9f}, {0.3f, 0.9f}, {-0.3f, 1.8f},
                                              {0.3f, 1.8f}};
  BodyPose pose;
  for (std::size_t i = 0; i < kBodyKeypointCount; ++i) {
    pose.keypoints[i] = {120.0f + scale * unit[i].x, 160.0f + scale * unit[i].y};
    pose.scores[i] = 0.9f;
  }
  return pose;
}

// A soft face protect mask over the head.
FloatGrid head_protect(uint32_t w, uint32_t h) {
  FloatGrid mask(h, w);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const float d = std::hypot(float(x) - 120.0f, float(y) - 40.0f);
      // Runs from 1.2 at the centre through 1 at 6 pixels and 0 at 36 down to -0.2 from 42 on, so
      // values outside 0 to 1 reach both the GPU and the CPU passes.
      mask.at(y, x) = std::min(std::max(1.2f - d / 30.0f, -0.2f), 1.3f);
    }
  return mask;
}

// The model flow of a body crop near the photo's right edge, so that its margin reaches past it.
FbbrPrecompute edge_precompute(uint32_t w, uint32_t h) {
  FbbrPrecompute p;
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> value(-0.08f, 0.08f);
  p.flow.resize(std::size_t{kBodyFlowSide} * kBodyFlowSide * 2);
  for (std::size_t i = 0; i < p.flow.size(); ++i)
    p.flow[i] = 0.4f * std::sin(float(i % 512) * 0.03f + float(i / 512) * 0.05f) + value(rng);
  // At 240 × 320 the crop starts at (80, 64) and measures 150 × 160; the padding is 7 and 8, which
  // makes the padded crop 164 × 176. At 512 × 512 the crop ends at column 502 and its 16-pixel
  // margin at 518, past the photo's edge.
  p.roi_left = w / 3;
  p.roi_top = h / 5;
  p.roi_width = w - w / 3 - 10;
  p.roi_height = h / 2;
  p.roi_width_pad = p.roi_width / 20;
  p.roi_height_pad = p.roi_height / 20;
  p.paded_roi_w = p.roi_width + 2 * p.roi_width_pad;
  p.paded_roi_h = p.roi_height + 2 * p.roi_height_pad;
  p.img_w = w;
  p.img_h = h;
  return p;
}

float flow_difference(const DenseFlow& a, const DenseFlow& b) { return largest_value_difference(a.values, b.values); }

TEST_F(GpuBodyFlows, TheGatherReachesBelowTwoAndAHalfSigmaAndTheMaskWeakensIt) {
  // Placed at (10, 2), pushing along +x with sigma 2 and a peak of 3. Pixel 12 is one sigma away
  // and gets 3 × exp(-0.5), about 1.82; pixel 15 is 5 / 2 = 2.5 sigma away and already gets 0. The
  // mask is limited to 0 to 1 before it weakens the push: 0.25 leaves 3 × 0.75 = 2.25, while -0.5
  // leaves 3 and not 4.5.
  const Center push_right{10.0f, 2.0f, 1.0f, 0.0f, 2.0f, 3.0f};
  struct Case {
    const char* name;
    uint32_t x;
    std::optional<float> mask;
    float dx;
  };
  const std::vector<Case> cases = {
      {"the centre moves by max_disp", 10, std::nullopt, 3.0f},
      {"one sigma weighs exp(-1/2)", 12, std::nullopt, 3.0f * std::exp(-0.5f)},
      {"exactly 2.5 sigma gets nothing", 15, std::nullopt, 0.0f},
      {"a mask of 1 zeroes", 10, 1.0f, 0.0f},
      {"a mask above 1 zeroes", 10, 1.5f, 0.0f},
      {"a mask of 0 keeps", 10, 0.0f, 3.0f},
      {"a negative mask keeps", 10, -0.5f, 3.0f},
      {"a mask of 0.25 keeps three quarters", 10, 0.25f, 2.25f},
  };
  for (const Case& c : cases) {
    FloatGrid mask(5, 20);
    mask.at(2, c.x) = c.mask.value_or(0.0f);
    auto flow = gpu_extra_flow_gather(std::span(&push_right, 1), 20, 5, c.mask ? &mask : nullptr);
    ASSERT_TRUE(flow) << c.name << ": " << flow.error();
    // Each pixel holds its dx and dy side by side, so row 2, column 10 of the 20-wide flow starts
    // at (2 × 20 + 10) × 2 = 100.
    EXPECT_NEAR(flow->values[(2 * 20 + c.x) * 2], c.dx, 1e-5f) << c.name;
    EXPECT_EQ(flow->values[(2 * 20 + c.x) * 2 + 1], 0.0f) << c.name;
  }
}

TEST_F(GpuBodyFlows, TheSmoothingMatchesTheCpuAndLeavesNarrowFieldsAlone) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  // Besides an ordinary field there is one that is 2 wide and one that is 1 high: with a side
  // below 3 the pass has to return its input unchanged.
  for (auto [w, h] : {std::pair{37u, 29u}, std::pair{2u, 9u}, std::pair{9u, 1u}}) {
    DenseFlow flow{std::vector<float>(std::size_t{w} * h * 2), w, h};
    for (float& v : flow.values) v = value(rng);
    auto gpu = gpu_flow_smooth(flow);
    ASSERT_TRUE(gpu) << gpu.error();
    std::vector<float> cpu = flow.values;
    smooth_flow_3x3(cpu, w, h);
    EXPECT_LE(flow_difference(*gpu, {cpu, w, h}), 1e-5f) << w << "×" << h;
    if (w < 3 || h < 3) {
      EXPECT_EQ(gpu->values, flow.values);
    }
  }
}

TEST_F(GpuBodyFlows, TheExtraFlowMatchesTheCpuWithAndWithoutAMask) {
  const BodyPose pose = standing_pose(60.0f);
  const FloatGrid protect = head_protect(kBodyW, kBodyH);
  for (const FloatGrid* mask : std::vector<const FloatGrid*>{nullptr, &protect}) {
    LogCapture log;
    const DenseFlow gpu = gpu_extra_body_flow(pose, kBodyW, kBodyH, kEverySlimming, mask);
    // A fall-back would log an [fbbr] line, and the comparison below would then set the CPU
    // against itself.
    EXPECT_FALSE(contains(log, "[fbbr]"));
    const float worst = flow_difference(gpu, extra_body_flow(pose, kBodyW, kBodyH, kEverySlimming, mask));
    EXPECT_LE(worst, 1e-4f);
    std::cout << "[ deviation ] extra body flow" << (mask ? " with mask" : "") << ": " << worst << " px\n";
  }
}

TEST_F(GpuBodyFlows, NoCentresMeanAZeroFlowAndNoGpuWork) {
  // With no pipelines in the context a GPU attempt could not pass unnoticed, so a silent log shows
  // that none was made.
  SwappedGpuContext swapped(context_without_pipelines(context()));
  LogCapture log;
  BodyPose unseen = standing_pose(60.0f);
  // At 0.3 the keypoints count as unseen, so even raised sliders find no centre to push from; with
  // a pose seen at 0.9, all-zero sliders have the same effect.
  unseen.scores.fill(0.3f);
  for (const auto& [pose, sliders] : {std::pair{standing_pose(60.0f), BodySlimming{}}, std::pair{unseen, kEverySlimming}}) {
    const DenseFlow flow = gpu_extra_body_flow(pose, kBodyW, kBodyH, sliders, nullptr);
    EXPECT_EQ(flow.values, std::vector<float>(std::size_t{kBodyW} * kBodyH * 2, 0.0f));
  }
  EXPECT_FALSE(contains(log, "[fbbr]")) << "a GPU attempt would have logged its missing pipeline";
}

TEST_F(GpuBodyFlows, WithoutTheSmoothingPipelineTheSameFlowComesBackSilently) {
  const BodyPose pose = standing_pose(60.0f);
  // Has to run before the context is swapped, while the smoothing pipeline is still there.
  const DenseFlow with_pass = gpu_extra_body_flow(pose, kBodyW, kBodyH, kEverySlimming, nullptr);
  SwappedGpuContext swapped(context_lacking(context(), "flow_smooth"));
  LogCapture log;
  const DenseFlow without = gpu_extra_body_flow(pose, kBodyW, kBodyH, kEverySlimming, nullptr);
  EXPECT_LE(flow_difference(with_pass, without), 1e-5f);
  EXPECT_TRUE(log.lines_containing("[fbbr]").empty());
}

TEST_F(GpuBodyFlows, AnExtraFlowThatTheGpuCannotTakeIsBuiltOnTheCpu) {
  const BodyPose pose = standing_pose(60.0f);
  const FloatGrid protect = head_protect(kBodyW, kBodyH);
  const FloatGrid narrow = head_protect(kBodyW - 1, kBodyH);
  struct Case {
    const char* name;
    std::optional<uint64_t> limit;
    const FloatGrid* mask;
    std::string warning;
  };
  // The flow needs 240 × 320 × 8 = 614400 bytes, two floats per pixel, and the limit is set one
  // byte lower; the mask, at one float per pixel, takes 307200 bytes and would fit.
  const std::vector<Case> cases = {
      {"over the limit", uint64_t{kBodyW} * kBodyH * 8 - 1, &protect,
       "[fbbr] GPU extra_flow 失败，回退 CPU: flow/mask 超过 GPU 限制 (flow=614400B, mask=307200B, limit=614399B)"},
      {"a mask of another size", std::nullopt, &narrow, "[fbbr] GPU extra_flow 失败，回退 CPU: extra_flow 保护遮罩尺寸不符"},
  };
  for (const Case& c : cases) {
    if (c.limit) lower_storage_limit(*c.limit);
    LogCapture log;
    const DenseFlow flow = gpu_extra_body_flow(pose, kBodyW, kBodyH, kEverySlimming, c.mask);
    EXPECT_TRUE(contains(log, c.warning)) << c.name;
    // Exact equality holds because the fall-back is the same CPU function, given the same mask.
    EXPECT_EQ(flow, extra_body_flow(pose, kBodyW, kBodyH, kEverySlimming, c.mask)) << c.name;
    // Clears the lowered limit, so that the next case fails on its mask and not on the limit.
    set_gpu_test_seams({});
  }
}

TEST_F(GpuBodyFlows, TheFusedChainMatchesTheCpuAndLogsItsTimes) {
  const FbbrPrecompute p = edge_precompute(kBodyW, kBodyH);
  const BodyPose pose = standing_pose(60.0f);
  const FloatGrid protect = head_protect(kBodyW, kBodyH);
  struct Case {
    const char* name;
    BodySlimming sliders;
    const FloatGrid* mask;
    const char* done;
  };
  const std::vector<Case> cases = {
      {"the model flow alone", {}, nullptr, "[fbbr] GPU 链式管线完成: 240×320, extra=false"},
      {"every slimming value with the mask", kEverySlimming, &protect, "[fbbr] GPU 链式管线完成: 240×320, extra=true"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const auto gpu = gpu_fused_body_flow(p, pose, c.sliders, c.mask, 0.9f);
    ASSERT_TRUE(gpu) << c.name;
    EXPECT_TRUE(contains(log, c.done)) << c.name;
    EXPECT_TRUE(contains(log, "[body_flow_pipeline] alloc=")) << c.name;
    EXPECT_FALSE(contains(log, "失败")) << c.name;
    // max with a projection returns the element itself, sign included, so the next line takes abs
    // once more.
    const auto largest = std::ranges::max(gpu->values, {}, [](float v) { return std::abs(v); });
    EXPECT_GT(std::abs(largest), 5.0f) << c.name << ": the model flow moves pixels";
    // The CPU function takes the 0.9 before the sliders and the mask, the GPU one after them.
    const float worst = flow_difference(*gpu, *fused_body_flow_cpu(p, pose, 0.9f, c.sliders, c.mask));
    EXPECT_LE(worst, 1e-3f) << c.name;
    std::cout << "[ deviation ] fused body flow, " << c.name << ": " << worst << " px\n";
  }
}

TEST_F(GpuBodyFlows, AnyMissingPartOfTheChainSendsItWholeToTheCpu) {
  const FbbrPrecompute p = edge_precompute(kBodyW, kBodyH);
  const BodyPose pose = standing_pose(60.0f);
  const auto cpu = fused_body_flow_cpu(p, pose, 0.9f, kEverySlimming, nullptr);
  // Losing flow_smooth alone already drops the whole chain here, with a warning, whereas
  // gpu_extra_body_flow goes on silently without it.
  for (const std::string label : {"extra_flow_gather", "flow_smooth", "flow_add"}) {
    SwappedGpuContext swapped(context_lacking(context(), label));
    LogCapture log;
    const auto flow = gpu_fused_body_flow(p, pose, kEverySlimming, nullptr, 0.9f);
    EXPECT_TRUE(contains(log, "[fbbr] GPU 链式管线失败: " + label + " 不可用")) << label;
    EXPECT_TRUE(contains(log, "[fbbr] GPU fused body flow 失败，回退 CPU")) << label;
    ASSERT_TRUE(flow);
    EXPECT_LE(flow_difference(*flow, *cpu), 1e-4f) << label;
  }
}

TEST_F(GpuBodyFlows, AFusedFlowOverTheLimitWarnsInMegabytesAndComesFromTheCpu) {
  const FbbrPrecompute p = edge_precompute(512, 512);
  const BodyPose pose = standing_pose(60.0f);
  // A 512 × 512 flow takes 512 × 512 × 8 = 2^21 bytes, one more than this limit. The warning
  // counts whole megabytes, so 2097151 bytes read as 1MB.
  lower_storage_limit((uint64_t{1} << 21) - 1);
  LogCapture log;
  const auto flow = gpu_fused_body_flow(p, pose, {}, nullptr, 0.9f);
  EXPECT_TRUE(contains(log, "[fbbr] GPU 链式管线失败: body_flow_pipeline: flow buffer 2MB > limit 1MB"));
  EXPECT_TRUE(contains(log, "[fbbr] GPU fused body flow 失败，回退 CPU"));
  ASSERT_TRUE(flow);
  EXPECT_EQ(*flow, *fused_body_flow_cpu(p, pose, 0.9f, {}, nullptr));
}

TEST_F(GpuBodyFlows, AModelFlowTheShaderCannotReadGivesNoGpuWork) {
  FbbrPrecompute short_flow = edge_precompute(kBodyW, kBodyH);
  short_flow.flow.resize(131071);
  FbbrPrecompute no_width = edge_precompute(kBodyW, kBodyH);
  no_width.roi_width = 0;
  for (const FbbrPrecompute& p : {short_flow, no_width}) {
    EXPECT_EQ(gpu_fused_body_flow_passes(p, {}, 0.9f, nullptr).error(), "body_flow_pipeline: 模型光流不可用");
    // The other failures end in the CPU's flow; an unusable model flow gives no flow at all.
    EXPECT_FALSE(gpu_fused_body_flow(p, standing_pose(60.0f), {}, nullptr, 0.9f));
  }
  const FloatGrid narrow = head_protect(kBodyW - 1, kBodyH);
  const auto centres = body_flow_centers(standing_pose(60.0f), kEverySlimming);
  // The model flow is good here, so the mask's width, one column short, is what causes the
  // refusal.
  EXPECT_EQ(gpu_fused_body_flow_passes(edge_precompute(kBodyW, kBodyH), centres, 0.9f, &narrow).error(),
            "body_flow_pipeline: 保护遮罩尺寸不符");
}

}  // namespace
}  // namespace engine::testing
