// The flaw models on the generated contract models, run through the provider fall-back with the GPU
// provider double: the four outcomes of a failing run, and a whole flaw removal end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_infer_telemetry.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/remove_face_flaws.h"
#include "support/log_capture.h"
#include "support/provider_double.h"

namespace engine::testing {
namespace {

using bridge::OnnxGpuInferFailReport;

constexpr const char* kDeviceLost = "MPSGraph execution failed: device lost";

class FlawModelFallbackTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    configure_onnx_acceleration(true);
  }

  SessionSlot load(const std::string& id, const std::string& relative) {
    const auto loaded = load_model_by_id(id, test_model(relative), "");
    if (!loaded) throw std::runtime_error(loaded.error().text());
    return get_loaded_model_as<ModelKind::generic>(id);
  }

  FlawModels load_flaw_models() {
    return flaw_models_from_slots(load("flaw_detection", "apbn/detection_unet_fp16.onnx"),
                                  load("flaw_inpainting", "apbn/inpainting_net.onnx"));
  }

  // Registered under the detection id, the two-input inpainting model fails on every provider.
  FlawModels load_mismatched_detection() {
    return flaw_models_from_slots(load("flaw_detection", "apbn/inpainting_net.onnx"),
                                  load("flaw_inpainting", "apbn/inpainting_net.onnx"));
  }

  // A detection input whose channel mean, the contract model's logit, is 2 everywhere.
  static std::vector<float> detection_input() { return std::vector<float>(3 * 768 * 768, 2.0f); }

  ScopedProviderDouble gpu;
};

TEST_F(FlawModelFallbackTest, DetectionComesBackThroughTheSigmoid) {
  const FlawModels models = load_flaw_models();
  const auto probabilities = models.detect(detection_input());
  ASSERT_TRUE(probabilities) << probabilities.error().text();
  ASSERT_EQ(probabilities->size(), 768u * 768u);
  EXPECT_FLOAT_EQ(probabilities->front(), flaw_sigmoid(2.0f));
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
}

TEST_F(FlawModelFallbackTest, WithTheSwitchOffAFailureIsCodedWithoutReportOrRebuild) {
  configure_onnx_acceleration(false);
  const FlawModels models = load_mismatched_detection();
  LogCapture log;
  const auto result = models.detect(detection_input());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("[AI_ENGINE_INFERENCE_FAILED:cause="));
  EXPECT_NE(result.error().message.find(":model=flaw_detection]"), std::string::npos);
  EXPECT_EQ(result.error().message.find("已自动切换"), std::string::npos);
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
  EXPECT_TRUE(log.lines_containing("重建 CPU 会话").empty());
  EXPECT_FALSE(is_cpu_pinned("flaw_detection"));
}

TEST_F(FlawModelFallbackTest, MemoryExhaustionIsNeitherReportedNorRetried) {
  const FlawModels models = load_flaw_models();
  gpu->fail_runs("CoreML: out of memory");
  const auto result = models.detect(detection_input());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=flaw_detection]"))
      << result.error().message;
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
  EXPECT_FALSE(is_cpu_pinned("flaw_detection"));
}

TEST_F(FlawModelFallbackTest, ACuredFailureIsReportedRebuiltOnTheCpuAndRetriedOnce) {
  const FlawModels models = load_flaw_models();
  gpu->fail_runs(kDeviceLost);
  LogCapture log;
  const auto result = models.detect(detection_input());
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(drain_gpu_infer_reports(), (std::vector<OnnxGpuInferFailReport>{
                                           {"flaw_detection", "CoreML", "fail", kDeviceLost},
                                           {"flaw_detection", "CoreML", "cpu_recovered", ""}}));
  EXPECT_EQ(log.lines_containing(std::string("[onnx] flaw_detection CoreML 推理失败，改用 CPU 重载会话: ") + kDeviceLost)
                .size(),
            1u);
  EXPECT_EQ(log.lines_containing("[onnx] flaw_detection 已重建 CPU 会话").size(), 1u);
  // Pinned now: the next run goes straight to the CPU session.
  ASSERT_TRUE(models.detect(detection_input()));
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
  EXPECT_EQ(log.lines_containing("已重建 CPU 会话").size(), 1u);
}

TEST_F(FlawModelFallbackTest, AFailingRetryCarriesBothFlagsAndLeavesTheModelPinned) {
  const FlawModels models = load_mismatched_detection();
  gpu->fail_runs(kDeviceLost);
  LogCapture log;
  const auto result = models.detect(detection_input());
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("AI 加速异常且已自动切换仍失败，请在「性能设置」中关闭 GPU 加速后重试"),
            std::string::npos)
      << result.error().message;
  const auto reports = drain_gpu_infer_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].phase, "fail");
  EXPECT_TRUE(is_cpu_pinned("flaw_detection"));
  EXPECT_EQ(log.lines_containing("[onnx] flaw_detection 已重建 CPU 会话").size(), 1u);

  // Pinned: the next failure is one plain run, coded without the after-switch flag, with no report.
  const auto again = models.detect(detection_input());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message.find("已自动切换"), std::string::npos) << again.error().message;
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
  EXPECT_EQ(log.lines_containing("已重建 CPU 会话").size(), 1u);
}

TEST_F(FlawModelFallbackTest, AWholeRemovalRunsOnTheContractModels) {
  const FlawModels models = load_flaw_models();
  // Mid-grey reads as a flaw everywhere (logit ≈ 0, probability 0.5); the contract inpainting predicts
  // M × K, which is 0 where K is 0, so every pixel becomes trunc(0.5 × 255) = 127 before the texture
  // return, which a flat image leaves alone.
  const Rgb8Image image{600, 40, std::vector<uint8_t>(600 * 40 * 3, 128)};
  const auto result = remove_face_flaws(image, models);
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->width, 600u);
  EXPECT_EQ(result->pixels, std::vector<uint8_t>(600 * 40 * 3, 127));
}

}  // namespace
}  // namespace engine::testing
