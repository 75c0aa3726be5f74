// The closed-eye verdicts of one photo's faces, by position.
#pragma once

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"

// Face i takes flag i (false when there is none) and probability i. A face the output covers without a
// probability (its eyes were not found) is stored as checked (kOgpEyesNotLocated); one beyond the output
// stays unchecked.
APP_EXPORT std::vector<OgpEyeStateUpdate> ogpBuildEyeStatusUpdates(const std::vector<bool>& closedFlags,
                                                                   const std::vector<OgpFaceModel>& faces,
                                                                   const std::vector<std::optional<float>>& probabilities);
