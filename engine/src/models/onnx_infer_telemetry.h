// GPU inference failures and CPU recoveries, queued for the app to fetch and forward to its telemetry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/records/system.h"

namespace engine {

// The queue keeps the newest reports; the oldest goes when a report arrives at a full queue.
inline constexpr size_t kGpuInferReportCapacity = 64;
// Characters (code points) of a failure text kept as detail.
inline constexpr size_t kGpuInferDetailMaxChars = 500;

// The first kGpuInferDetailMaxChars characters and "…" when the text is longer; else the text.
std::string gpu_infer_fail_detail(std::string_view text);

void push_gpu_infer_report(bridge::OnnxGpuInferFailReport report);
// Phase "fail", with the failure's text as detail.
void report_gpu_infer_failure(std::string_view model_id, std::string_view provider, std::string_view text);
// Phase "cpu_recovered": the retry on the rebuilt CPU session succeeded.
void report_cpu_recovered(std::string_view model_id, std::string_view provider);

// Takes every queued report, oldest first, leaving the queue empty.
std::vector<bridge::OnnxGpuInferFailReport> drain_gpu_infer_reports();

}  // namespace engine
