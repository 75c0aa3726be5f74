// The switch from the GPU provider to the CPU around the restoration run, with a failing "CoreML" double.
#include <gtest/gtest.h>

#include "face_restoration/face_restoration_fixture.h"
#include "face_restoration/perf.h"
#include "face_restoration/restore_faces.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_infer_telemetry.h"
#include "support/log_capture.h"
#include "support/provider_double.h"

namespace engine::testing {
namespace {

using bridge::OnnxGpuInferFailReport;

// The provider double is a member, so it is in place before SetUp runs and outlives TearDown.
// Tests load their model after acceleration is switched on, which lets the model start on the
// double's provider.
class ProviderFallbackTest : public FaceRestorationModelsTest {
 protected:
  void SetUp() override {
    FaceRestorationModelsTest::SetUp();
    configure_onnx_acceleration(true);
  }

  // The faces are handed over as points on the two discs, so no detector is needed and a failure
  // can come only from the restoration itself.
  std::expected<FaceLoopResult, EngineError> restore_two_faces(const SquareInputModel& model) {
    return restore_face_list(model, photo, {face_with_points(200, 300, 30), face_with_points(650, 300, 30)}, 0.5f,
                             false, false);
  }

  ScopedProviderDouble gpu;
  Rgb8Image photo = red_face_photo(900, 600, {{200, 300, 30}, {650, 300, 30}});
};

// The double starts to fail only after the model has loaded, so the error strikes during a run and
// not at load time. Face 1 fails on the GPU and is repeated on the CPU.
TEST_F(ProviderFallbackTest, AGpuFailureIsRetriedOnceOnTheCpuAndLaterFacesRunThereDirectly) {
  const auto model = load_restoration();
  ASSERT_TRUE(model);
  // Without this check a model that had loaded on the CPU from the start would never reach the
  // switch.
  ASSERT_EQ(gpu_ep_enabled_for("face_restoration"), ExecutionProvider::core_ml);
  gpu->fail_runs("MPSGraph execution failed: device lost");
  LogCapture log;
  const auto result = restore_two_faces(*model);
  ASSERT_TRUE(result) << result.error().text();
  // Two reports for two faces: had face 2 tried the GPU again, a second failure would be listed.
  // Draining also empties the list.
  EXPECT_EQ(drain_gpu_infer_reports(),
            (std::vector<OnnxGpuInferFailReport>{
                {"face_restoration", "CoreML", "fail", "MPSGraph execution failed: device lost"},
                {"face_restoration", "CoreML", "cpu_recovered", ""}}));
  EXPECT_EQ(log.lines_containing("[onnx] face_restoration CoreML 推理失败，改用 CPU 重载会话: MPSGraph execution failed")
                .size(),
            1u);
  EXPECT_EQ(log.lines_containing("[fr_perf] face#1 完成").size(), 1u);
  EXPECT_EQ(log.lines_containing("[fr_perf] face#2 完成").size(), 1u);
  EXPECT_EQ(log.lines_containing("[fr_perf] face#2 codeformer").size(), 1u);
  EXPECT_TRUE(contains(log, "ep=CPU weight=0.5"));
  EXPECT_TRUE(is_cpu_pinned("face_restoration"));
  // The job's provider lines mark the pin; face_parsing is listed only with use_parse.
  log_onnx_eps(false);
  // The pin belongs to one model: the detector's line still names CoreML.
  EXPECT_EQ(log.lines_containing("[fr_perf] onnx_ep model=face_restoration ep=CPU sticky_cpu").size(), 1u);
  EXPECT_EQ(log.lines_containing("[fr_perf] onnx_ep model=face_detection ep=CoreML").size(), 1u);
  EXPECT_TRUE(log.lines_containing("model=face_parsing").empty());
}

// The output lacks the leading batch dimension, so the retry meets the same error as the first
// run. The single report is the GPU failure, as cpu_recovered is sent only when the retry
// succeeds.
TEST_F(ProviderFallbackTest, AFailingCpuRetryEndsTheJobWithTheAfterRetryText) {
  // The wrong output shape fails on both providers.
  const auto model = load_restoration("codeformer_chw.onnx");
  ASSERT_TRUE(model);
  const auto result = restore_two_faces(*model);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(),
            "[AI_ENGINE_INFERENCE_FAILED:cause=gpu_ep:model=face_restoration] AI 加速异常且已自动切换仍失败，请在「性能设置」"
            "中关闭 GPU 加速后重试|detail=不支持的输出形状: [3, 512, 512]");
  const auto reports = drain_gpu_infer_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].phase, "fail");
}

// The message is recognised as a memory failure despite its mixed case. It takes a path of its
// own: no report is sent and the model is not pinned, so a later job may still use the GPU.
TEST_F(ProviderFallbackTest, AnOutOfMemoryFailureIsNotRetried) {
  const auto model = load_restoration();
  ASSERT_TRUE(model);
  gpu->fail_runs("CoreML: Out Of Memory while encoding");
  const auto result = restore_two_faces(*model);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().text().starts_with("[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=face_restoration]"))
      << result.error().text();
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
  EXPECT_FALSE(is_cpu_pinned("face_restoration"));
}

}  // namespace
}  // namespace engine::testing
