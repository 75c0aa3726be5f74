// Size rules of the per-image step: which photos are too large for the saliency model and which take the
// windowed large-photo branch.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t kLargeImageLongSide = 6000;
inline constexpr uint64_t kSaliencyMaxPixels = 16'000'000;

// Long side above 6000 or area above 16,000,000: no saliency map.
bool saliency_size_allowed(uint32_t width, uint32_t height);
// Long side above 6000 and long ÷ short above 16:9, in single precision: the rule for a detector that states
// no smallest face (plan_detection_windows with none).
bool takes_large_image_branch(uint32_t width, uint32_t height);

}  // namespace engine
