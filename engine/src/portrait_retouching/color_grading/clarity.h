// Local contrast: each pixel's luminance pushed away from the mean of a large neighbourhood, weighted
// towards mid-tones, its channels scaled by one ratio so the colour is kept.
#pragma once

#include <cstdint>

#include "image/working_rgb.h"

namespace engine {

// ⌊min(width, height) / 25⌋ kept within 12..120.
uint32_t clarity_radius(uint32_t width, uint32_t height);

// clarity in −1..1; no pixel's luminance moves by more than a factor 1.55. The image is rewritten in place.
WorkingRgb apply_clarity(WorkingRgb image, float clarity);

}  // namespace engine
