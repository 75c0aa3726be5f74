/*
 * Gives each photo the batch's sessions rotated by its turn; the sessions themselves are shared,
 * only the list is new.
 */
#include "optimal_group_photo/import_photo_sessions.h"

#include <algorithm>

namespace engine {

DetectorSessionPool sessions_in_turn(const DetectorSessionPool& sessions, size_t turn) {
  DetectorSessionPool ordered(sessions.size());
  // Keeps the modulo below from dividing by zero.
  if (sessions.empty()) return ordered;
  // Turn 5 with three sessions starts at 5 % 3 = 2, giving the order 2, 0, 1.
  const auto first = sessions.begin() + static_cast<std::ptrdiff_t>(turn % sessions.size());
  std::rotate_copy(sessions.begin(), first, sessions.end(), ordered.begin());
  return ordered;
}

DetectorSessionPool photo_detector_sessions(const std::shared_ptr<LazyDetectorSessionPool>& batch_sessions,
                                            size_t turn) {
  if (!batch_sessions) return {};
  return sessions_in_turn(batch_sessions->sessions(), turn);
}

}  // namespace engine
