// The "[fc_perf]" lines of a face batch job: where the detection stage's thread time went, and how the
// whole run split between detection and clustering. Log only; nothing here changes a result.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "face_cluster/batch_job/pipeline_timing.h"

namespace engine {

struct DetectionStageFigures {
  std::string_view label;  // the batch job passes "分片"
  double wall_seconds = 0;
  uint64_t images = 0;
  uint64_t faces = 0;
  std::string_view mode;  // "GPU" or "CPU"
  uint32_t pool_size = 0;
};

// The lines of the detection-stage report, in order.
std::vector<std::string> detection_stage_report_lines(const DetectionStageFigures& figures,
                                                      const PipelineTiming& timing);
void log_detection_stage_report(const DetectionStageFigures& figures, const PipelineTiming& timing);

// The run summary line and its hint, if any.
std::vector<std::string> pipeline_summary_lines(std::chrono::nanoseconds detection, std::chrono::nanoseconds clustering,
                                                std::chrono::nanoseconds total, uint64_t faces, uint64_t clusters);
void log_pipeline_summary(std::chrono::nanoseconds detection, std::chrono::nanoseconds clustering,
                          std::chrono::nanoseconds total, uint64_t faces, uint64_t clusters);

}  // namespace engine
