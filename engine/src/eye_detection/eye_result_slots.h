// LAST_EYE_STATE_RESULT (face boxes with progress, taken by the app afterwards) and LAST_OGP_EYE_BATCH
// (the group-photo batch).
#pragma once

#include <vector>

#include "bridge/records/eye.h"
#include "runtime/kept_result_slot.h"

namespace engine {

inline constexpr const char* kNoEyeStateResult = "无闭眼检测结果";
inline constexpr const char* kNoOgpEyeBatchResult = "无 OGP 闭眼批量检测结果";

// Lock error "eye result lock: {}".
KeptResultSlot<bridge::EyeStateWithFaceMinOpenResult>& last_eye_state_result();
// Lock error "eye batch lock: {}".
KeptResultSlot<std::vector<bridge::OgpEyeBatchOutput>>& last_ogp_eye_batch();

}  // namespace engine
