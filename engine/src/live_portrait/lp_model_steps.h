// The model steps of face re-animation between the cached extractors: eye and lip retargeting, stitching
// and generation, each through the pack's GPU failure recovery.
#pragma once

#include <array>
#include <expected>

#include "live_portrait/lp_runners.h"
#include "runtime/engine_error.h"

namespace engine {

// Source keypoints and the three eye (two lip) ratios to the model; its 63 values as a [1, 21, 3] delta.
std::expected<LpArray, EngineError> lp_retarget_eye(SessionSlotCell& slot, const LpArray& source_kp,
                                                    const std::array<float, 3>& ratios);
std::expected<LpArray, EngineError> lp_retarget_lip(SessionSlotCell& slot, const LpArray& source_kp,
                                                    const std::array<float, 2>& ratios);
// The stitching output for source then driving keypoints, unchanged.
std::expected<LpArray, EngineError> lp_stitch_keypoints(SessionSlotCell& slot, const LpArray& source_kp,
                                                        const LpArray& driving_kp);
std::expected<LpArray, EngineError> lp_generate_face(SessionSlotCell& slot, const LpArray& volume,
                                                     const LpArray& driving_kp, const LpArray& source_kp);

}  // namespace engine
