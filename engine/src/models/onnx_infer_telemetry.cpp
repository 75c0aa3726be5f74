/*
 * Turns GPU failures and CPU recoveries into a log line and a queued report. Both report functions
 * go through push_gpu_infer_report, which bounds the queue, and the drain empties it. One mutex
 * guards the queue, so reporting and draining may happen on different threads.
 */
#include "models/onnx_infer_telemetry.h"

#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

#include "bridge/utf8.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {
namespace {

constexpr std::string_view kInferTelemetryLogModule = "vexilo_ai_native::common::onnx_infer_telemetry";

struct ReportQueue {
  std::mutex mutex;
  std::deque<bridge::OnnxGpuInferFailReport> reports;
};

// GPU_INFER_FAIL_REPORTS
ReportQueue& report_queue() {
  static NoDestructor<ReportQueue> queue;
  return queue.get();
}

}  // namespace

std::string gpu_infer_fail_detail(std::string_view text) {
  size_t pos = 0;
  // The limit is checked before stepping on, so a text of exactly 500 characters leaves the loop
  // whole, while one of 501 is cut after the 500th and gets the ellipsis.
  for (size_t chars = 0; pos < text.size(); ++chars) {
    if (chars == kGpuInferDetailMaxChars) return std::string(text.substr(0, pos)) + "…";
    pos += bridge::utf8_step(text, pos).length;
  }
  return std::string(text);
}

void push_gpu_infer_report(bridge::OnnxGpuInferFailReport report) {
  auto& queue = report_queue();
  std::lock_guard lock(queue.mutex);
  // Dropping one before adding one keeps the size at 64 or below.
  if (queue.reports.size() >= kGpuInferReportCapacity) queue.reports.pop_front();
  queue.reports.push_back(std::move(report));
}

void report_gpu_infer_failure(std::string_view model_id, std::string_view provider, std::string_view text) {
  std::string detail = gpu_infer_fail_detail(text);
  // Logs before the next statement moves the detail away.
  log_warn(kInferTelemetryLogModule, "[onnx_gpu_infer_fail] ep={} model={} phase=fail detail={}", provider, model_id,
           detail);
  push_gpu_infer_report({std::string(model_id), std::string(provider), "fail", std::move(detail)});
}

void report_cpu_recovered(std::string_view model_id, std::string_view provider) {
  log_info(kInferTelemetryLogModule, "[onnx_gpu_infer_fail] ep={} model={} phase=cpu_recovered", provider, model_id);
  push_gpu_infer_report({std::string(model_id), std::string(provider), "cpu_recovered", ""});
}

std::vector<bridge::OnnxGpuInferFailReport> drain_gpu_infer_reports() {
  std::deque<bridge::OnnxGpuInferFailReport> taken;
  {
    auto& queue = report_queue();
    std::lock_guard lock(queue.mutex);
    // The swap is all that happens under the lock; the reports are moved into the vector
    // afterwards, so a reporting thread waits very briefly.
    taken.swap(queue.reports);
  }
  return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

}  // namespace engine
