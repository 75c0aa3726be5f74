/*
 * Runs the tone equalizer's least-squares solve and copies its band weights into a vector, turning
 * an unsolved curve into an empty optional.
 */
#include "portrait_retouching/color_grading/tone_equalizer_bridge.h"

#include "portrait_retouching/color_grading/tone_equalizer.h"

namespace engine {

std::optional<std::vector<float>> solve_tone_equalizer_curve(float shadows, float highlights) {
  const ToneEqualizerCurve curve = tone_equalizer_curve(shadows, highlights);
  if (!curve.solved) return std::nullopt;
  return std::vector<float>(curve.weights.begin(), curve.weights.end());
}

}  // namespace engine
