// A preview render on the GPU: the Warp stage with face, body and neck values and the Skin stage with the
// skin-colour values take their GPU paths, and match the same render with every GPU operation failing,
// which logs each fall-back and runs the CPU paths.
#include <gtest/gtest.h>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/face_reshaping/face_layout_fixture.h"
#include "portrait_retouching/orchestration/skin_stage.h"
#include "portrait_retouching/orchestration/warp_stage.h"
#include "portrait_retouching/orchestration/warp_stage_pose.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using GpuRetouchRender = GpuTest;

constexpr uint32_t kRenderW = 400;
constexpr uint32_t kRenderH = 700;
constexpr FacePlacement kRenderPlacement{kRenderW, kRenderH, 0.5f, 72.0f, 10.0f, 5};

// Skin tones over the upper body, a cooler background around it.
WorkingRgb render_image() {
  std::vector<float> encoded(std::size_t{kRenderW} * kRenderH * 3);
  for (uint32_t y = 0; y < kRenderH; ++y)
    for (uint32_t x = 0; x < kRenderW; ++x) {
      const bool skin = x > 100 && x < 300;
      const float shade = 0.1f * float((x * 7 + y * 3) % 11) / 11.0f;
      float* p = &encoded[(std::size_t{y} * kRenderW + x) * 3];
      p[0] = skin ? 0.72f + shade : 0.3f + shade;
      p[1] = skin ? 0.55f + shade : 0.4f + shade;
      p[2] = skin ? 0.45f + shade : 0.55f + shade;
    }
  return *gpu_srgb01_to_working_rgb(encoded, kRenderW, kRenderH);
}

PipelineContext render_context() {
  RetouchInferenceCache cache;
  cache.faces = {frontal_retouch_face(kRenderPlacement)};
  cache.image_width = kRenderW;
  cache.image_height = kRenderH;
  cache.body_pose = warp_stage_pose();
  FloatNdArray seg{{kRenderH, kRenderW}, std::vector<float>(std::size_t{kRenderW} * kRenderH, 0.0f)};
  for (uint32_t y = 0; y < kRenderH; ++y)
    for (uint32_t x = 101; x < 300; ++x) seg.values[std::size_t{y} * kRenderW + x] = 1.0f;
  cache.skin_seg = std::move(seg);
  return make_pipeline_context(render_image(), std::move(cache), false);
}

RetouchParams render_params() {
  RetouchParams params;
  params.face_slimming_degree = 0.6f;
  params.lower_face_adjust = 0.5f;
  params.waist_slimming = 0.7f;
  params.arm_slimming = 0.5f;
  params.skin_brightness_degree = 0.5f;
  params.skin_whitening_degree = 0.1f;
  params.skin_temperature = 0.3f;
  params.skin_tone_unify_body_degree = 0.6f;
  return params;
}

double mean_of_change(const WorkingRgb& rendered) {
  const WorkingRgb original = render_image();
  double sum = 0.0;
  for (std::size_t i = 0; i < original.data.size(); ++i) sum += std::abs(rendered.data[i] - original.data[i]);
  return sum / double(original.data.size());
}

std::expected<WorkingRgb, std::string> render(const RetouchParams& params) {
  PipelineContext context = render_context();
  auto warped = run_warp_stage(context, render_image(), params);
  if (!warped) return warped;
  return run_skin_stage(context, std::move(*warped), params);
}

TEST_F(GpuRetouchRender, APreviewTakesTheGpuPathsAndMatchesTheCpuRender) {
  const RetouchParams params = render_params();
  LogCapture gpu_log;
  const auto on_gpu = render(params);
  ASSERT_TRUE(on_gpu) << on_gpu.error();
  for (const char* line : {"[face_protect_mask] GPU expand_combine 完成", "gpu_stage_b="})
    EXPECT_TRUE(contains(gpu_log, line)) << line;
  EXPECT_FALSE(contains(gpu_log, "回退 CPU"));

  std::expected<WorkingRgb, std::string> on_cpu;
  LogCapture cpu_log;
  {
    SwappedGpuContext no_pipelines(context_without_pipelines(context()));
    on_cpu = render(params);
  }
  ASSERT_TRUE(on_cpu) << on_cpu.error();
  for (const char* line : {"[face_protect_mask] GPU 失败，回退 CPU: expand_combine 不可用",
                           "[expand_mask_batch] GPU 失败，回退 CPU: expand_mask 不可用",
                           "[fbbr] GPU extra_flow 失败，回退 CPU: extra_flow_gather 不可用"})
    EXPECT_TRUE(contains(cpu_log, line)) << line;
  EXPECT_FALSE(contains(cpu_log, "gpu_stage_b="));

  double sum = 0.0;
  float worst = 0.0f;
  for (std::size_t i = 0; i < on_cpu->data.size(); ++i) {
    const float d = std::abs(on_gpu->data[i] - on_cpu->data[i]);
    sum += d;
    worst = std::max(worst, d);
  }
  const double mean = sum / double(on_cpu->data.size());
  std::cout << "[ deviation ] preview render GPU against CPU: mean " << mean << ", largest " << worst << "\n";
  EXPECT_GT(mean_of_change(*on_gpu), 0.005) << "the values change the image";
  // The CPU warps in 8 bits and its skin steps differ from the skin pass by design (encoded values, no
  // sheen step); the measured mean is about 0.0097.
  EXPECT_LT(mean, 0.02);
}

}  // namespace
}  // namespace engine::testing
