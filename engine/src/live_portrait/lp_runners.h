// One call per sub-model of the face re-animation pack: the named input tensors it builds, the outputs it
// keeps (copied out before the slot is released) and its failures as texts. `lp_run_guarded` wraps a call
// in the model runtime's GPU failure recovery for the pack.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/onnx_runtime/session_slot.h"
#include "models/registry/gpu_recovery.h"

namespace engine {

inline constexpr std::string_view kLivePortraitModelId = "live_portrait";
inline constexpr std::string_view kLpLogModule = "vexilo_ai_native::optimal_group_photo::live_portrait";
inline constexpr size_t kLpVolumeValues = 32 * 16 * 64 * 64;
inline constexpr size_t kLpFaceValues = 3 * 512 * 512;
inline constexpr size_t kLpKeypointValues = 63;
inline constexpr size_t kLpLandmarkMinValues = 406;

// A row-major float array with its shape.
struct LpArray {
  std::vector<int64_t> shape;
  std::vector<float> values;
};

// The motion extractor's seven outputs; `exp` and `kp` hold 63 values ([1, 21, 3]), the others what the
// model gave.
struct LpMotion {
  std::vector<float> pitch, yaw, roll, t, exp, scale, kp;
};

// The array-shape failure of `what` holding `count` values where `expected` were due.
std::string lp_shape_error(std::string_view what, size_t count, size_t expected);

std::expected<LpArray, std::string> lp_run_appearance_extractor(SessionSlotCell& slot, const LpArray& img);
std::expected<LpMotion, std::string> lp_run_motion_extractor(SessionSlotCell& slot, const LpArray& img);
std::expected<LpArray, std::string> lp_run_generator(SessionSlotCell& slot, const LpArray& feature_3d,
                                                     const LpArray& kp_driving, const LpArray& kp_source);
// Output 0 as [1, N]; the input must hold 126 values.
std::expected<LpArray, std::string> lp_run_stitching(SessionSlotCell& slot, std::span<const float> input);
std::expected<std::vector<float>, std::string> lp_run_stitching_eye(SessionSlotCell& slot,
                                                                    std::span<const float> input);
std::expected<std::vector<float>, std::string> lp_run_stitching_lip(SessionSlotCell& slot,
                                                                    std::span<const float> input);
// The first output holding at least 406 values.
std::expected<std::vector<float>, std::string> lp_run_landmark_model(SessionSlotCell& slot, const LpArray& input);

// 63 values of the eye or lip model as a [1, 21, 3] delta.
std::expected<LpArray, std::string> lp_check_retarget_output(std::span<const float> values);
std::string lp_landmark_output_error();

// The call through the pack's GPU failure recovery: one rebuild on the CPU and one retry at most.
template <class Run>
auto lp_run_guarded(Run&& run) {
  return run_with_gpu_recovery(kLivePortraitModelId, std::forward<Run>(run));
}

}  // namespace engine
