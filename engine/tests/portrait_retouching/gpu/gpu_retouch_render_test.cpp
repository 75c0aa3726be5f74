// A preview render on the GPU: the Warp stage with face, hair, body and neck values and the Skin stage with
// the skin-colour values take their GPU paths, and match the same render with every GPU operation failing,
// which logs each fall-back and runs the CPU paths.
#include <gtest/gtest.h>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/face_reshaping/face_layout_fixture.h"
#include "portrait_retouching/orchestration/skin_stage.h"
#include "portrait_retouching/orchestration/warp_stage.h"
#include "portrait_retouching/orchestration/warp_stage_pose.h"
#include "portrait_retouching/parsing_rect_fixture.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using GpuRetouchRender = GpuTest;

constexpr uint32_t kRenderW = 400;
constexpr uint32_t kRenderH = 700;
constexpr FacePlacement kRenderPlacement{kRenderW, kRenderH, 0.5f, 72.0f, 10.0f, 5};
// Dark hair over the top of the face (brows at row 101, eyes at row 134), its hairline on the face's skin.
constexpr ParsingRect kRenderHair{125, 12, 275, 56};

// The hairline found on the drawn hair and skin: the hair's top row, the hair's lower edge and its logged
// target 0.6 × 0.1 e further (e ≈ 46.5 px between the eye landmarks), the brows' top in the face parsing.
constexpr const char* kRenderHairline = "发际线调整: crown_y=12, hl_y=56→59, brow_top=99, shift=-2.8";

bool in_hair(uint32_t x, uint32_t y) {
  return int(x) >= kRenderHair.x0 && int(x) < kRenderHair.x1 && int(y) >= kRenderHair.y0 && int(y) < kRenderHair.y1;
}

// Skin tones over the upper body with dark hair on the head, a cooler background around them.
WorkingRgb render_image() {
  std::vector<float> encoded(std::size_t{kRenderW} * kRenderH * 3);
  for (uint32_t y = 0; y < kRenderH; ++y)
    for (uint32_t x = 0; x < kRenderW; ++x) {
      const bool skin = x > 100 && x < 300;
      const float shade = 0.1f * float((x * 7 + y * 3) % 11) / 11.0f;
      float* p = &encoded[(std::size_t{y} * kRenderW + x) * 3];
      if (in_hair(x, y)) {
        p[0] = 0.15f + shade;
        p[1] = 0.1f + shade;
        p[2] = 0.08f + shade;
        continue;
      }
      p[0] = skin ? 0.72f + shade : 0.3f + shade;
      p[1] = skin ? 0.55f + shade : 0.4f + shade;
      p[2] = skin ? 0.45f + shade : 0.55f + shade;
    }
  return *gpu_srgb01_to_working_rgb(encoded, kRenderW, kRenderH);
}

// The drawn face with a hair parsing at the image's scale; its skin class comes with the face parsing.
RetouchFace render_face() {
  RetouchFace face = frontal_retouch_face(kRenderPlacement);
  FaceParsingEntry hair = scaled_parsing_entry(1);
  draw_parsing_rect(hair, 17, kRenderHair, 1);
  face.hair_parsing = std::move(hair);
  return face;
}

PipelineContext render_context() {
  RetouchInferenceCache cache;
  cache.faces = {render_face()};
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
  params.hair_volume_left = 0.8f;
  params.hair_volume_right = 0.8f;
  params.hairline_adjust = 0.6f;
  return params;
}

RetouchParams without_hair(RetouchParams params) {
  params.hair_volume_left = 0.0f;
  params.hair_volume_right = 0.0f;
  params.hairline_adjust = 0.0f;
  return params;
}

struct Deviation {
  double mean = 0.0;
  float largest = 0.0f;
};

// The difference of two renders over the rows [y0, y1).
Deviation deviation(const WorkingRgb& a, const WorkingRgb& b, uint32_t y0 = 0, uint32_t y1 = kRenderH) {
  Deviation d;
  const std::size_t begin = std::size_t{y0} * kRenderW * 3;
  const std::size_t end = std::size_t{y1} * kRenderW * 3;
  for (std::size_t i = begin; i < end; ++i) {
    const float delta = std::abs(a.data[i] - b.data[i]);
    d.mean += delta;
    d.largest = std::max(d.largest, delta);
  }
  d.mean /= double(end - begin);
  return d;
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
  for (const char* line :
       {"[face_protect_mask] GPU expand_combine 完成", "[band_stretch] GPU 完成", kRenderHairline, "gpu_stage_b="})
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
                           "[band_stretch] GPU 失败，回退 CPU: band_stretch 不可用",
                           "[fbbr] GPU extra_flow 失败，回退 CPU: extra_flow_gather 不可用", kRenderHairline})
    EXPECT_TRUE(contains(cpu_log, line)) << line;
  EXPECT_FALSE(contains(cpu_log, "gpu_stage_b="));

  const Deviation d = deviation(*on_gpu, *on_cpu);
  std::cout << "[ deviation ] preview render GPU against CPU: mean " << d.mean << ", largest " << d.largest << "\n";
  EXPECT_GT(mean_of_change(*on_gpu), 0.005) << "the values change the image";
  // The CPU warps in 8 bits and its skin steps differ from the skin pass by design (encoded values, no
  // sheen step); the measured mean is about 0.0099.
  EXPECT_LT(d.mean, 0.02);
}

TEST_F(GpuRetouchRender, EachHairValueMovesTheHairAndLeavesTheBodyAlone) {
  const RetouchParams plain_params = without_hair(render_params());
  const auto plain = render(plain_params);
  ASSERT_TRUE(plain) << plain.error();
  struct Case {
    const char* name;
    float RetouchParams::* value;
    float setting;
  };
  const Case cases[] = {{"left volume", &RetouchParams::hair_volume_left, 0.8f},
                        {"right volume", &RetouchParams::hair_volume_right, 0.8f},
                        {"hairline", &RetouchParams::hairline_adjust, 0.6f}};
  for (const Case& c : cases) {
    RetouchParams params = plain_params;
    params.*c.value = c.setting;
    const auto with_hair = render(params);
    ASSERT_TRUE(with_hair) << c.name << ": " << with_hair.error();
    // Hair against skin moves at the hair's edges; the body, far below the head, keeps its pixels.
    EXPECT_GT(deviation(*with_hair, *plain, 0, 200).largest, 0.2f) << c.name;
    EXPECT_LT(deviation(*with_hair, *plain, 300, kRenderH).largest, 1e-4f) << c.name;
  }
}

}  // namespace
}  // namespace engine::testing
