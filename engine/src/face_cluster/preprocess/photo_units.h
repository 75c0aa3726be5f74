// The per-photo share of the detection progress: every photo is worth 1000 detection units, added stage
// by stage so that the bar moves while one photo is prepared, and always summing to exactly 1000.
#pragma once

#include <cstdint>
#include <optional>

#include "face_cluster/preprocess/detection_progress.h"

namespace engine {

inline constexpr uint64_t kUnitsDecoded = 200;
inline constexpr uint64_t kUnitsHashed = 120;
inline constexpr uint64_t kUnitsSaliency = 130;
inline constexpr uint64_t kUnitsBranch = 100;
inline constexpr uint64_t kUnitsDetected = 200;
inline constexpr uint64_t kUnitsPerFaceBudget = 350;
inline constexpr uint64_t kUnitsWindowBudget = 400;

// What one candidate of m adds after `used` units: min(1000 − used, max(⌊350 ÷ m⌋, 1)) while used ≤ 999.
uint64_t per_face_units(uint64_t used, uint64_t candidate_count);
// The units reached after window k of N: min(⌊k × 400 ÷ max(N, 1)⌋, 400).
uint64_t window_units_target(uint64_t window, uint64_t window_count);

// One photo's units and posts. Without a job progress (the target-person form) it only counts.
class PhotoUnits {
 public:
  explicit PhotoUnits(DetectionProgress* progress) : progress_(progress) {}

  // Adds at most what is left of the photo's 1000 and posts after the addition.
  void add(uint64_t units, std::optional<TilePosition> tile = std::nullopt);
  // Posts without adding (a message, or the closing post after the send).
  void post(std::optional<TilePosition> tile = std::nullopt, std::optional<ProgressMessage> message = std::nullopt);
  // The rest up to 1000, when something but not all was added.
  void finish();

  uint64_t used() const { return used_; }
  bool reports() const { return progress_ != nullptr; }
  uint64_t image_count() const { return progress_ != nullptr ? progress_->image_count : 0; }

 private:
  DetectionProgress* progress_;
  uint64_t used_ = 0;
};

}  // namespace engine
