#include "face_cluster/batch_job/pipeline_timing.h"

namespace engine {

void PipelineTiming::add_micros(PipelineStage stage, uint64_t micros) {
  stage_micros_[static_cast<size_t>(stage)].fetch_add(micros, std::memory_order_relaxed);
}

void PipelineTiming::add_elapsed(PipelineStage stage, std::chrono::steady_clock::duration elapsed) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  add_micros(stage, micros > 0 ? static_cast<uint64_t>(micros) : 0);
}

void PipelineTiming::add_count(PipelineCount count, uint64_t amount) {
  counts_[static_cast<size_t>(count)].fetch_add(amount, std::memory_order_relaxed);
}

uint64_t PipelineTiming::micros(PipelineStage stage) const {
  return stage_micros_[static_cast<size_t>(stage)].load(std::memory_order_relaxed);
}

uint64_t PipelineTiming::count(PipelineCount count) const {
  return counts_[static_cast<size_t>(count)].load(std::memory_order_relaxed);
}

}  // namespace engine
