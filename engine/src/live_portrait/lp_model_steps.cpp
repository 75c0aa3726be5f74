/*
 * Prepares the inputs of the small keypoint models and the generator, then sends each run through
 * `lp_run_guarded`, which also brings text failures into `EngineError`. Retargeting and stitching
 * share one pattern: the source keypoints are joined with a second block into one flat input. The
 * input is built outside the guarded call, so a retry runs on the same data.
 */
#include "live_portrait/lp_model_steps.h"

#include <span>
#include <vector>

namespace engine {

namespace {

// Order matters, since the models receive one flat row without markers: `first` fills the front.
// 63 keypoint values plus 3 eye ratios give the 66 that the eye runner demands, plus 2 lip ratios
// the 65 of the lip runner.
std::vector<float> lp_joined(std::span<const float> first, std::span<const float> second) {
  std::vector<float> joined(first.begin(), first.end());
  joined.insert(joined.end(), second.begin(), second.end());
  return joined;
}

template <class Runner>
std::expected<LpArray, EngineError> lp_retarget(SessionSlotCell& slot, const LpArray& source_kp,
                                                std::span<const float> ratios, Runner runner) {
  const std::vector<float> input = lp_joined(source_kp.values, ratios);
  // The length check sits inside the guarded call, so a wrong output size leaves by the same error
  // path as a failed run.
  return lp_run_guarded([&]() -> std::expected<LpArray, std::string> {
    auto output = runner(slot, input);
    if (!output) return std::unexpected(std::move(output.error()));
    return lp_check_retarget_output(*output);
  });
}

}  // namespace

std::expected<LpArray, EngineError> lp_retarget_eye(SessionSlotCell& slot, const LpArray& source_kp,
                                                    const std::array<float, 3>& ratios) {
  return lp_retarget(slot, source_kp, ratios, lp_run_stitching_eye);
}

std::expected<LpArray, EngineError> lp_retarget_lip(SessionSlotCell& slot, const LpArray& source_kp,
                                                    const std::array<float, 2>& ratios) {
  return lp_retarget(slot, source_kp, ratios, lp_run_stitching_lip);
}

std::expected<LpArray, EngineError> lp_stitch_keypoints(SessionSlotCell& slot, const LpArray& source_kp,
                                                        const LpArray& driving_kp) {
  const std::vector<float> input = lp_joined(source_kp.values, driving_kp.values);
  return lp_run_guarded([&] { return lp_run_stitching(slot, input); });
}

std::expected<LpArray, EngineError> lp_generate_face(SessionSlotCell& slot, const LpArray& volume,
                                                     const LpArray& driving_kp, const LpArray& source_kp) {
  // Driving comes before source here. Both are `LpArray`, so a swap would still compile.
  return lp_run_guarded([&] { return lp_run_generator(slot, volume, driving_kp, source_kp); });
}

}  // namespace engine
