// The queue of GPU inference failure reports: bounded, oldest dropped, drained whole.
#include <gtest/gtest.h>

#include <string>

#include "models/model_runtime_fixture.h"
#include "models/onnx_infer_telemetry.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using bridge::OnnxGpuInferFailReport;

// Appends whole units, so the count is of units and not of bytes: in UTF-8, 500 times "错" is 500
// characters but 1500 bytes. Zero times gives an empty string.
std::string repeated(std::string_view unit, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

class InferTelemetryTest : public ModelRuntimeTest {};

TEST_F(InferTelemetryTest, SeventyFailuresLeaveTheLastSixtyFourInOrder) {
  for (int i = 0; i < 70; ++i) report_gpu_infer_failure("model_" + std::to_string(i), "CoreML", "boom");
  const auto reports = drain_gpu_infer_reports();
  ASSERT_EQ(reports.size(), 64u);
  // The queue keeps 64 of the 70 reports, so model_0 to model_5 are gone: index 0 holds model_6
  // and index 63 holds model_69.
  for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].model_id, "model_" + std::to_string(i + 6));
  EXPECT_TRUE(drain_gpu_infer_reports().empty());
}

TEST_F(InferTelemetryTest, ReportsCarryTheirPhaseAndLogIt) {
  LogCapture log;
  report_gpu_infer_failure("face_recognition", "CoreML", "device lost");
  report_cpu_recovered("face_recognition", "CoreML");
  EXPECT_EQ(drain_gpu_infer_reports(),
            (std::vector<OnnxGpuInferFailReport>{{"face_recognition", "CoreML", "fail", "device lost"},
                                                 {"face_recognition", "CoreML", "cpu_recovered", ""}}));
  const auto fail = log.lines_containing("[onnx_gpu_infer_fail] ep=CoreML model=face_recognition phase=fail detail=device lost");
  const auto recovered = log.lines_containing("[onnx_gpu_infer_fail] ep=CoreML model=face_recognition phase=cpu_recovered");
  ASSERT_EQ(fail.size(), 1u);
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_TRUE(fail[0].starts_with("[WARN]"));
  EXPECT_TRUE(recovered[0].starts_with("[INFO]"));
}

TEST_F(InferTelemetryTest, DetailIsCutAtFiveHundredCharactersNotBytes) {
  struct Case {
    std::string text;
    std::string detail;
  };
  const std::string han500 = repeated("错", 500);
  // The ellipsis is added after the 500 kept characters, so a cut detail is 501 characters long.
  // Exactly 500 characters pass unchanged although they take 1500 bytes, which a limit in bytes
  // would cut. The ASCII case is one character over the limit, and an empty text gains no
  // ellipsis.
  for (const Case& c : {Case{repeated("错", 600), han500 + "…"}, Case{han500, han500},
                        Case{repeated("a", 501), repeated("a", 500) + "…"}, Case{"", ""}}) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(gpu_infer_fail_detail(c.text), c.detail);
  }
  // The same cut must apply on the way into the queue, not just when the helper is called
  // directly.
  report_gpu_infer_failure("saliency", "CoreML", repeated("错", 600));
  EXPECT_EQ(drain_gpu_infer_reports().at(0).detail, han500 + "…");
}

}  // namespace
}  // namespace engine::testing
