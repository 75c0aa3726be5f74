/*
 * Produces one update per face in the order of `faces`, whatever the lengths of the other two
 * lists.
 */
#include "optimal_group_photo/service/import/ogp_eye_status_updates.h"

std::vector<OgpEyeStateUpdate> ogpBuildEyeStatusUpdates(const std::vector<bool>& closedFlags,
                                                        const std::vector<OgpFaceModel>& faces,
                                                        const std::vector<std::optional<float>>& probabilities) {
  std::vector<OgpEyeStateUpdate> updates;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // The index test must come first, since reading a flag beyond the end is undefined.
    updates.push_back({faces[i].id, i < closedFlags.size() && closedFlags[i], ogpStoredEyeOpenProbability(probabilities, i)});
  }
  return updates;
}
