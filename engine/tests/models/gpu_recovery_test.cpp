// The run-and-recover sequence with a GPU provider double: the report, the pin, the CPU rebuild, one retry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_ep_policy.h"
#include "models/onnx_infer_telemetry.h"
#include "models/registry/engine_hooks.h"
#include "models/registry/gpu_recovery.h"
#include "models/registry/loaded_models.h"
#include "models/registry/model_sources.h"
#include "models/registry/session_rebuild.h"
#include "models/registry/session_slots.h"
#include "support/log_capture.h"
#include "support/provider_double.h"

namespace engine::testing {
namespace {

using EP = ExecutionProvider;
using bridge::OnnxGpuInferFailReport;

ExecutionProvider provider_of(SessionSlotCell& slot) { return lock_session_slot(slot)->provider(); }

class GpuRecoveryTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    configure_onnx_acceleration(true);
  }

  // face_recognition, built on the GPU double.
  SessionSlot load_on_gpu() {
    const auto loaded = load_model_by_id("face_recognition", test_model("affine.onnx"), "");
    if (!loaded) throw std::runtime_error(loaded.error().text());
    SessionSlot slot = get_loaded_model_as<ModelKind::face_recognition>("face_recognition")->slot;
    EXPECT_EQ(provider_of(*slot), EP::core_ml);
    return slot;
  }

  // Runs the model through the sequence, counting the runs.
  std::expected<std::vector<float>, EngineError> run(const SessionSlot& slot, float start) {
    return run_with_gpu_recovery("face_recognition", [&] {
      ++runs;
      return run_affine(*slot, start);
    });
  }

  ScopedProviderDouble gpu;
  int runs = 0;
};

TEST_F(GpuRecoveryTest, AGpuFailureIsReportedPinnedRebuiltOnTheCpuAndRetriedOnce) {
  const SessionSlot slot = load_on_gpu();
  gpu->fail_runs("MPSGraph execution failed: device lost");
  LogCapture log;
  EXPECT_EQ(run(slot, 3.0f), affine_expected(3.0f));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(drain_gpu_infer_reports(),
            (std::vector<OnnxGpuInferFailReport>{
                {"face_recognition", "CoreML", "fail", "MPSGraph execution failed: device lost"},
                {"face_recognition", "CoreML", "cpu_recovered", ""}}));
  EXPECT_TRUE(is_cpu_pinned("face_recognition"));
  // The model keeps its slot; the slot now holds a CPU session.
  EXPECT_EQ(find_session_slot("face_recognition"), slot);
  EXPECT_EQ(provider_of(*slot), EP::cpu);
  EXPECT_EQ(log.lines_containing("[onnx] face_recognition 已标记为粘性 CPU").size(), 1u);
  EXPECT_EQ(log.lines_containing("[onnx] face_recognition CoreML 推理失败，改用 CPU 重载会话: MPSGraph execution failed: "
                                 "device lost")
                .size(),
            1u);
  EXPECT_EQ(log.lines_containing("[onnx] face_recognition 已重建 CPU 会话").size(), 1u);

  // Pinned: later runs go straight to the CPU session and report nothing.
  runs = 0;
  EXPECT_EQ(run(slot, 4.0f), affine_expected(4.0f));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
}

TEST_F(GpuRecoveryTest, FailuresACpuRetryCannotCureAreCodedAtOnce) {
  struct Case {
    std::string failure;
    std::string cause;
  };
  for (const Case& c : {Case{"CoreML: Out Of Memory while encoding", "oom"},
                        Case{"输入图像尺寸无效: 0x0", "image_input"},
                        Case{"推理 panic: index out of bounds", "panic"},
                        Case{"输出为空", "model_output"}}) {
    SCOPED_TRACE(c.failure);
    reset_model_runtime();
    configure_onnx_acceleration(true);
    runs = 0;
    const SessionSlot slot = load_on_gpu();
    gpu->fail_runs(c.failure);
    const auto result = run(slot, 1.0f);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.starts_with("[AI_ENGINE_INFERENCE_FAILED:cause=" + c.cause +
                                                   ":model=face_recognition]"))
        << result.error().message;
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(is_cpu_pinned("face_recognition"));
    EXPECT_TRUE(drain_gpu_infer_reports().empty());
    EXPECT_EQ(provider_of(*slot), EP::core_ml);
    gpu->fail_runs(std::nullopt);
  }
}

TEST_F(GpuRecoveryTest, AFailingRetryEndsWithTheMessageForAfterTheSwitch) {
  const SessionSlot slot = load_on_gpu();
  const auto result = run_with_gpu_recovery("face_recognition", [&]() -> std::expected<int, std::string> {
    ++runs;
    return std::unexpected("kernel crashed unexpectedly");
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message,
            "[AI_ENGINE_INFERENCE_FAILED:cause=gpu_ep:model=face_recognition] "
            "AI 加速异常且已自动切换仍失败，请在「性能设置」中关闭 GPU 加速后重试|detail=kernel crashed unexpectedly");
  EXPECT_EQ(runs, 2);
  const auto reports = drain_gpu_infer_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].phase, "fail");
  EXPECT_TRUE(is_cpu_pinned("face_recognition"));
}

TEST_F(GpuRecoveryTest, WithTheGpuOffARunIsCodedWithoutRecovery) {
  configure_onnx_acceleration(false);
  const auto result = run_with_gpu_recovery("face_recognition", [&]() -> std::expected<void, EngineError> {
    ++runs;
    return std::unexpected(EngineError{"kernel crashed unexpectedly", {}});
  });
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("[AI_ENGINE_INFERENCE_FAILED:cause=unknown:model=face_recognition] "));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
  EXPECT_FALSE(is_cpu_pinned("face_recognition"));

  const auto fine = run_with_gpu_recovery("face_recognition", []() -> std::expected<void, std::string> { return {}; });
  EXPECT_TRUE(fine);
}

TEST_F(GpuRecoveryTest, AFailedRebuildReturnsItsOwnErrorAndLeavesTheModelPinned) {
  const SessionSlot slot = load_on_gpu();
  remove_session_slot("face_recognition");
  gpu->fail_runs("MPSGraph execution failed: device lost");
  const auto result = run(slot, 1.0f);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "模型会话槽不存在: face_recognition");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(is_cpu_pinned("face_recognition"));
  EXPECT_EQ(drain_gpu_infer_reports().size(), 1u);
}

TEST_F(GpuRecoveryTest, RebuildNeedsARecordedSource) {
  const auto rebuilt = rebuild_session_on_cpu("face_mesh");
  ASSERT_FALSE(rebuilt);
  EXPECT_EQ(rebuilt.error().message, "模型来源未登记: face_mesh");
}

TEST_F(GpuRecoveryTest, RebuildReplacesEverySessionOfSuperResolutionAndLivePortrait) {
  ASSERT_TRUE(load_model_by_id("super_resolution", test_model("real_esrgan/RealESRGAN_x2.onnx"),
                               "real_esrgan/RealESRGAN_x2.onnx"));
  ASSERT_TRUE(load_model_by_id("live_portrait", test_model("live_portrait/stitching.onnx"), ""));
  const auto sr = get_loaded_model_as<ModelKind::super_resolution>("super_resolution");
  const auto portrait = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
  EXPECT_EQ(provider_of(*sr->slot), EP::core_ml);
  EXPECT_EQ(provider_of(*portrait->landmark->slot), EP::core_ml);

  LogCapture log;
  for (const char* id : {"super_resolution", "live_portrait"}) {
    ASSERT_EQ(record_ep_failure(id, EP::core_ml), EP::cpu);
    const auto rebuilt = rebuild_session_on_cpu(id);
    ASSERT_TRUE(rebuilt) << rebuilt.error().text();
  }
  EXPECT_EQ(provider_of(*sr->slot), EP::cpu);
  EXPECT_EQ(run_shape(*sr->slot, {1, 3, 2, 2}), (std::vector<int64_t>{1, 3, 4, 4}));
  for (const SessionSlot& part : portrait->parts) EXPECT_EQ(provider_of(*part), EP::cpu);
  EXPECT_EQ(provider_of(*portrait->landmark->slot), EP::cpu);
  EXPECT_EQ(log.lines_containing("[onnx] super_resolution 已重建 CPU 会话").size(), 1u);
  EXPECT_EQ(log.lines_containing("[onnx] live_portrait 已重建 CPU 会话").size(), 1u);
}

// Stands in for the recogniser of chinese_ner, whose engine lives in its own module.
class SlotOnlyNerModel final : public ChineseNerModel {
 public:
  explicit SlotOnlyNerModel(SessionSlot slot) : slot_(std::move(slot)) {}
  const SessionSlot& session_slot() const override { return slot_; }

 private:
  SessionSlot slot_;
};

TEST_F(GpuRecoveryTest, RebuildReplacesTheSessionInsideTheNameRecogniser) {
  install_chinese_ner_builder([](SessionSlot slot, const std::string&)
                                  -> std::expected<std::shared_ptr<ChineseNerModel>, EngineError> {
    return std::make_shared<SlotOnlyNerModel>(std::move(slot));
  });
  TempFolder folder;
  std::filesystem::copy_file(test_model("affine.onnx"), folder.path() / "model_quantized.onnx");
  std::ofstream(folder.path() / "tokenizer.json") << "{}";
  ASSERT_TRUE(load_model_by_id("chinese_ner", (folder.path() / "model_quantized.onnx").string(), ""));
  const auto ner = get_loaded_model_as<ModelKind::chinese_ner>("chinese_ner");
  EXPECT_EQ(provider_of(*ner->session_slot()), EP::core_ml);

  LogCapture log;
  ASSERT_EQ(record_ep_failure("chinese_ner", EP::core_ml), EP::cpu);
  ASSERT_TRUE(rebuild_session_on_cpu("chinese_ner"));
  EXPECT_EQ(provider_of(*ner->session_slot()), EP::cpu);
  EXPECT_EQ(run_affine(*ner->session_slot(), 1.0f), affine_expected(1.0f));
  EXPECT_EQ(log.lines_containing("[onnx] chinese_ner 已重建 CPU 会话").size(), 1u);
}

TEST_F(GpuRecoveryTest, RebuildOfAReleasedFamilyNamesWhatIsMissing) {
  set_model_source("super_resolution", SuperResolutionSource{test_model("real_esrgan/RealESRGAN_x2.onnx"), ""});
  set_model_source("live_portrait", LivePortraitSource{"/models/live_portrait"});
  set_model_source("chinese_ner", ChineseNerSource{test_model("affine.onnx"), "", "/models/tokenizer.json"});
  set_model_source("ocr", TextRecognitionSource{});
  EXPECT_EQ(rebuild_session_on_cpu("super_resolution").error().message, "super_resolution 未加载");
  EXPECT_EQ(rebuild_session_on_cpu("live_portrait").error().message, "live_portrait 未加载");
  EXPECT_EQ(rebuild_session_on_cpu("chinese_ner").error().message, "chinese_ner 未加载");
  EXPECT_EQ(rebuild_session_on_cpu("ocr").error().message, "OCR 未加载");

  int ocr_rebuilds = 0;
  install_text_recognition_hooks({.release = nullptr, .rebuild_on_cpu = [&]() -> std::expected<void, EngineError> {
                                    ++ocr_rebuilds;
                                    return {};
                                  }});
  EXPECT_TRUE(rebuild_session_on_cpu("ocr"));
  EXPECT_EQ(ocr_rebuilds, 1);
}

}  // namespace
}  // namespace engine::testing
