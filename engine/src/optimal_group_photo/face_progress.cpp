/*
 * Turns a count of finished faces into a padded label and a capped fraction, which the ticker
 * posts together for each face it counts.
 */
#include "optimal_group_photo/face_progress.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine {

std::string face_progress_label(uint64_t done, uint64_t count) {
  const size_t width = fmt::formatted_size("{}", std::max<uint64_t>(count, 1));
  return fmt::format("已处理{:>{}}/{}张人脸", done, width, count);
}

double face_progress_fraction(const FaceProgressRange& range, uint64_t done, uint64_t count) {
  double share = range.det_start + range.det_span;
  // With det_start 0.2, det_span 0.3, face_span 0.5 and 1 of 4 faces done, share is 0.625 and the
  // fraction 0.61875.
  if (count != 0) share += range.face_span * static_cast<double>(done) / static_cast<double>(count);
  const double fraction = 0.99 * share;
  // Not a number stays at the floor.
  return fraction > 0.99 ? 0.99 : (fraction >= 0 ? fraction : 0.0);
}

void FaceProgressTicker::tick() {
  // fetch_add returns the old value, so concurrent calls each get their own count, though their
  // items may be posted out of order.
  const uint32_t done = faces_done_.fetch_add(1) + 1;
  if (poster_) poster_(kFacesStage, face_progress_label(done, face_count_), face_progress_fraction(range_, done, face_count_));
}

}  // namespace engine
