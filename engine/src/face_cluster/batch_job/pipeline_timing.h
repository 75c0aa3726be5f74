// Where a face batch job's thread time went: eight stage times and four counts, added to atomically by
// the preprocessing workers and the embedding consumer and read by the timing report once they ended.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace engine {

// In report order.
enum class PipelineStage : uint8_t {
  decode,
  perceptual_hash,
  saliency,
  rgb8_conversion,
  face_detection,
  crop_and_quality,
  embedding,
  channel_wait,
};
inline constexpr size_t kPipelineStageCount = 8;

enum class PipelineCount : uint8_t { images_decoded, images_failed, images_sliding_window, faces_embedded };
inline constexpr size_t kPipelineCountCount = 4;

struct PipelineTiming {
  void add_micros(PipelineStage stage, uint64_t micros);
  // Whole microseconds of `elapsed`; a negative span adds 0.
  void add_elapsed(PipelineStage stage, std::chrono::steady_clock::duration elapsed);
  void add_count(PipelineCount count, uint64_t amount = 1);

  uint64_t micros(PipelineStage stage) const;
  uint64_t count(PipelineCount count) const;

 private:
  std::array<std::atomic<uint64_t>, kPipelineStageCount> stage_micros_{};
  std::array<std::atomic<uint64_t>, kPipelineCountCount> counts_{};
};

// Adds the time from construction to destruction to one stage.
class ScopedStageTimer {
 public:
  ScopedStageTimer(PipelineTiming& timing, PipelineStage stage)
      : timing_(timing), stage_(stage), start_(std::chrono::steady_clock::now()) {}
  ~ScopedStageTimer() { timing_.add_elapsed(stage_, std::chrono::steady_clock::now() - start_); }
  ScopedStageTimer(const ScopedStageTimer&) = delete;
  ScopedStageTimer& operator=(const ScopedStageTimer&) = delete;

 private:
  PipelineTiming& timing_;
  PipelineStage stage_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace engine
