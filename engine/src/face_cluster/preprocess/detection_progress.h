// The "detecting" progress of a face job: producers and consumer advance two unit counters (1000 per
// photo each) and call report_detection_progress, which turns them into ClusterProgress items and drops
// the items that would tell the app nothing new.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/poisonable.h"
#include "runtime/progress_sink.h"

namespace engine {

inline constexpr uint64_t kProgressUnitsPerImage = 1000;

// 1000 × n, saturating at the largest 64-bit value.
uint64_t progress_units_total(uint64_t image_count);

// What the job last posted; the job starts with an empty message.
struct DetectionGateState {
  std::string last_message;
  double last_fraction = 0;
  uint64_t last_done = 0;
  uint64_t last_total = 0;
  uint64_t last_photo = 0;
};
using DetectionProgressGate = Poisonable<DetectionGateState>;

// One job's detection progress, shared by its producers and its consumer.
struct DetectionProgress {
  DetectionProgress(ProgressSink progress_sink, uint64_t images)
      : sink(std::move(progress_sink)), image_count(images), units_total(progress_units_total(images)) {}

  ProgressSink sink;
  DetectionProgressGate gate;
  std::atomic<uint64_t> detection_units{0};  // counter A, advanced by the per-image step
  std::atomic<uint64_t> embedding_units{0};  // counter B, advanced by the embedding consumer
  uint64_t image_count;
  uint64_t units_total;  // of each counter
};

struct TilePosition {
  uint64_t index = 0;  // from 1
  uint64_t count = 0;
};

struct ProgressMessage {
  std::string text;
  uint64_t done = 0;   // own sub-counts; total 0 means "no own total"
  uint64_t total = 0;
};

// Posts at most one ClusterProgress {"detecting", current, total, fraction, message}: fraction
// 0.85 × (0.55 × A share + 0.45 × B share). Skipped when text, sub-counts and fraction (within 0.00005)
// say nothing new. Neither the fraction nor the photo position ever goes back. A job of several photos
// always reads "正在处理 P / N 张": the tile and message of one photo are left out. Safe from any thread.
void report_detection_progress(DetectionProgress& progress, std::optional<TilePosition> tile = std::nullopt,
                               std::optional<ProgressMessage> message = std::nullopt);

}  // namespace engine
