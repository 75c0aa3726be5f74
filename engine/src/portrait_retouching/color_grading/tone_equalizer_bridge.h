// The tone equalizer's band solve for the bridge.
#pragma once

#include <optional>
#include <vector>

namespace engine {

// The eight band weights for (shadows, highlights) as given, unclamped; none when the solve fails.
std::optional<std::vector<float>> solve_tone_equalizer_curve(float shadows, float highlights);

}  // namespace engine
