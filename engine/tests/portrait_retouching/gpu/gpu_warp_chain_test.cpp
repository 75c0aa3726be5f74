// The Warp stage's export chain on the GPU: the merged face and hair field, the body flow and the neck flow
// warped on resident buffers with one read-back, the buffers back in the pool after it, and the per-step
// path after a failing pass.
#include <gtest/gtest.h>

#include <regex>

#include "gpu/buffer_pool.h"
#include "gpu/gpu_test_context.h"
#include "portrait_retouching/face_reshaping/face_layout_fixture.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/field_union.h"
#include "portrait_retouching/orchestration/warp_stage.h"
#include "portrait_retouching/orchestration/warp_stage_pose.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr uint32_t kChainWidth = 400;
constexpr uint32_t kChainHeight = 700;
constexpr FacePlacement kChainPlacement{kChainWidth, kChainHeight, 0.5f, 72.0f, 10.0f, 5};

WorkingRgb chain_image() {
  WorkingRgb image{std::vector<float>(std::size_t{kChainWidth} * kChainHeight * 3), kChainWidth, kChainHeight};
  for (std::size_t i = 0; i < image.data.size(); ++i)
    image.data[i] = 0.05f + 0.5f * static_cast<float>((i * 7 + (i / 1200) * 3) % 97) / 97.0f;
  return image;
}

PipelineContext export_context() {
  RetouchInferenceCache cache;
  cache.faces = {frontal_retouch_face(kChainPlacement)};
  cache.image_width = kChainWidth;
  cache.image_height = kChainHeight;
  cache.body_pose = warp_stage_pose();
  return make_pipeline_context(chain_image(), std::move(cache), true);
}

RetouchParams face_body_and_neck() {
  RetouchParams params;
  params.head_shrink_adjust = 0.5f;
  params.waist_slimming = 0.7f;
  params.neck_length_adjust = 0.8f;
  return params;
}

float mean_difference(const WorkingRgb& a, const WorkingRgb& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i) sum += std::abs(a.data[i] - b.data[i]);
  return static_cast<float>(sum / static_cast<double>(a.data.size()));
}

using GpuWarpChain = GpuPoolTest;

// The shared device with only the chain's pipelines, so that the stage's other GPU work (mask expansion,
// fields, body flow) takes its CPU paths and every device wait belongs to the chain.
GpuComputeContext chain_only_context() {
  const GpuComputeContext shared = **gpu_context_lock().lock();
  return context_with_only(shared, {"flow_warp", "srgb01_to_prophoto"});
}

TEST_F(GpuWarpChain, ExportWarpsFieldBodyAndNeckInOneChainWithOneReadBack) {
  PipelineContext context = export_context();
  const RetouchParams params = face_body_and_neck();
  const uint64_t waits = device().idle_waits();
  LogCapture log;
  std::expected<WorkingRgb, std::string> chained;
  {
    const SwappedGpuContext chain_only(chain_only_context());
    chained = run_warp_stage(context, chain_image(), params);
  }
  ASSERT_TRUE(chained);
  EXPECT_EQ(device().idle_waits() - waits, 1u);
  EXPECT_TRUE(contains(log, "[Warp] 脖子长度: 已并入 GPU 链"));
  EXPECT_FALSE(contains(log, "GPU 链失败"));
  EXPECT_FALSE(contains(log, "[Warp] 脖子长度(纵向带+warp"));
  // The converted route keeps the current buffer with the conversion; the other one goes back.
  EXPECT_EQ(buffer_pool_take(kChainWidth * kChainHeight).buffers.size(), 1u);

  // The same stage without GPU pipelines warps step by step on the CPU, in 8 bits.
  PipelineContext cpu_context = export_context();
  WorkingRgb per_step;
  {
    const SwappedGpuContext no_pipelines(GpuComputeContext{});
    auto out = run_warp_stage(cpu_context, chain_image(), params);
    ASSERT_TRUE(out);
    per_step = std::move(*out);
  }
  EXPECT_GT(mean_difference(*chained, chain_image()), 0.01f);
  EXPECT_LT(mean_difference(*chained, per_step), 0.01f);
}

TEST_F(GpuWarpChain, TheNeckAloneRunsAsAChain) {
  PipelineContext context = export_context();
  RetouchParams params;
  params.neck_length_adjust = 0.8f;
  const uint64_t waits = device().idle_waits();
  LogCapture log;
  std::expected<WorkingRgb, std::string> out;
  {
    const SwappedGpuContext chain_only(chain_only_context());
    out = run_warp_stage(context, chain_image(), params);
  }
  ASSERT_TRUE(out);
  EXPECT_EQ(device().idle_waits() - waits, 1u);
  EXPECT_TRUE(contains(log, "[Warp] 脖子长度: 已并入 GPU 链"));
  EXPECT_NE(out->data, chain_image().data);
}

// The chain's lines in the order written, the prefix before the tag dropped.
std::vector<std::string> chain_lines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const std::string& line : log.lines_containing("[Warp] GPU链 ")) out.push_back(line.substr(line.find("[Warp]")));
  return out;
}

TEST_F(GpuWarpChain, EachPassAndTheWholeChainAreLoggedWithTheirTimes) {
  RetouchParams neck_only;
  neck_only.neck_length_adjust = 0.8f;
  struct Case {
    const char* name;
    RetouchParams params;
    bool face_pass;
    bool body_pass;
  };
  const Case cases[] = {{"face, body and neck", face_body_and_neck(), true, true}, {"neck only", neck_only, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineContext context = export_context();
    LogCapture log;
    {
      const SwappedGpuContext chain_only(chain_only_context());
      ASSERT_TRUE(run_warp_stage(context, chain_image(), c.params));
    }
    std::vector<std::string> expected;
    if (c.face_pass) {
      const auto merged = union_warp_roi(context.face_fields, context.hair_fields, kChainWidth, kChainHeight);
      ASSERT_TRUE(merged);
      expected.push_back(
          R"(\[Warp\] GPU链 脸发 flow_warp: \d+ ms, ROI )" + std::to_string(merged->width) + "x" + std::to_string(merged->height));
    }
    if (c.body_pass) expected.push_back(R"(\[Warp\] GPU链 身体 flow_warp: \d+ ms)");
    expected.push_back(R"(\[Warp\] GPU链 脖子 flow_warp: \d+ ms)");
    expected.push_back(R"(\[Warp\] GPU链 完成: \d+ ms)");
    const std::vector<std::string> lines = chain_lines(log);
    ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i] << " against " << expected[i];
  }
}

TEST_F(GpuWarpChain, AChainTakesPooledBuffersAndGivesThemBack) {
  const WorkingRgb image = chain_image();
  const uint32_t pixels = kChainWidth * kChainHeight;
  std::vector<SharedGpuBuffer> pooled;
  for (int i = 0; i < 3; ++i)
    pooled.push_back(GpuBuffer::create(device(), uint64_t{pixels} * 12, GpuBufferKind::resident_pixels));
  std::vector<std::weak_ptr<GpuBuffer>> watched(pooled.begin(), pooled.end());
  buffer_pool_return(pixels, std::move(pooled));
  DenseFlow flow{std::vector<float>(std::size_t{pixels} * 2, 0.25f), kChainWidth, kChainHeight};
  ASSERT_TRUE(gpu_warp_chain(image, nullptr, &flow, &flow));
  // A was the last pooled buffer and is current after two warps, so it stays with the conversion.
  const PooledBuffers back = buffer_pool_take(pixels);
  ASSERT_EQ(back.buffers.size(), 2u);
  EXPECT_EQ(back.buffers[0], watched[0].lock());
  EXPECT_EQ(back.buffers[1], watched[1].lock());
  EXPECT_TRUE(watched[2].expired());
}

using GpuWarpChainDeathTest = GpuWarpChain;

// Exits 0 only when every expectation held.
void failing_pass_then_per_step() {
  const uint32_t pixels = kChainWidth * kChainHeight;
  std::vector<SharedGpuBuffer> pooled{GpuBuffer::create(*(**gpu_context_lock().lock()).device, uint64_t{pixels} * 12,
                                                        GpuBufferKind::resident_pixels)};
  const std::weak_ptr<GpuBuffer> watched = pooled[0];
  buffer_pool_return(pixels, std::move(pooled));
  PipelineContext context = export_context();
  fault_inside_operation("flow_warp");
  LogCapture log;
  const auto out = run_warp_stage(context, chain_image(), face_body_and_neck());
  if (!out || out->data == chain_image().data) std::_Exit(10);
  if (!contains(log, "[Warp] GPU 链失败，回退逐次 warp: GPU panic: injected fault in flow_warp")) std::_Exit(11);
  // The broken lock leaves no context available, so the per-step warps go straight to the CPU.
  if (gpu_context_available() || !contains(log, "[Warp] 脸发 flow_warp: ") || !contains(log, "[CPU 逐脸]"))
    std::_Exit(12);
  if (!contains(log, "[Warp] 脖子长度(纵向带+warp") || contains(log, "已并入 GPU 链")) std::_Exit(13);
  if (contains(log, "[Warp] GPU链 ")) std::_Exit(15);
  if (!watched.expired() || !buffer_pool_take(pixels).buffers.empty()) std::_Exit(14);
  std::_Exit(0);
}

TEST_F(GpuWarpChainDeathTest, AFailingPassWarpsPerStepAndReleasesTheBuffers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(failing_pass_then_per_step(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine::testing
