#include "face_cluster/preprocess/photo_units.h"

#include <algorithm>

namespace engine {

uint64_t per_face_units(uint64_t used, uint64_t candidate_count) {
  if (used > kProgressUnitsPerImage - 1 || candidate_count == 0) return 0;
  return std::min(kProgressUnitsPerImage - used, std::max<uint64_t>(kUnitsPerFaceBudget / candidate_count, 1));
}

uint64_t window_units_target(uint64_t window, uint64_t window_count) {
  return std::min(window * kUnitsWindowBudget / std::max<uint64_t>(window_count, 1), kUnitsWindowBudget);
}

void PhotoUnits::add(uint64_t units, std::optional<TilePosition> tile) {
  const uint64_t added = std::min(units, kProgressUnitsPerImage - used_);
  used_ += added;
  if (progress_ == nullptr) return;
  progress_->detection_units.fetch_add(added);
  report_detection_progress(*progress_, tile);
}

void PhotoUnits::post(std::optional<TilePosition> tile, std::optional<ProgressMessage> message) {
  if (progress_ != nullptr) report_detection_progress(*progress_, tile, std::move(message));
}

void PhotoUnits::finish() {
  if (used_ > 0 && used_ < kProgressUnitsPerImage) add(kProgressUnitsPerImage - used_);
}

}  // namespace engine
