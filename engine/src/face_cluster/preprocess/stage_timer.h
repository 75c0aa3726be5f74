// Adds the time of a scope to one stage of the job's timing, when the job keeps timing at all.
#pragma once

#include <chrono>

#include "face_cluster/batch_job/pipeline_timing.h"

namespace engine {

class OptionalStageTimer {
 public:
  OptionalStageTimer(PipelineTiming* timing, PipelineStage stage)
      : timing_(timing), stage_(stage), start_(std::chrono::steady_clock::now()) {}
  ~OptionalStageTimer() {
    if (timing_ != nullptr) timing_->add_elapsed(stage_, std::chrono::steady_clock::now() - start_);
  }
  OptionalStageTimer(const OptionalStageTimer&) = delete;
  OptionalStageTimer& operator=(const OptionalStageTimer&) = delete;

 private:
  PipelineTiming* timing_;
  PipelineStage stage_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace engine
