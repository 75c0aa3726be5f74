// The RAW route of the exposure check: clipped channels of the linear ProPhoto development.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "smart_pick/exposure_common.h"

namespace engine {

// max(0, luminance) of each linear ProPhoto pixel, R, G, B interleaved.
std::vector<float> prophoto_luminance(std::span<const float> rgb, size_t pixel_count);

// Pixels whose three channels are all at least min_clip (at most max_clip) of the sensitivity and whose 5 × 5
// luminance deviation is below its flatness bound.
std::vector<uint8_t> raw_clipped_high_mask(std::span<const float> rgb, std::span<const float> deviation,
                                           Sensitivity level);
std::vector<uint8_t> raw_clipped_low_mask(std::span<const float> rgb, std::span<const float> deviation,
                                          Sensitivity level);

float raw_min_clip(Sensitivity level);
float raw_max_clip(Sensitivity level);

// Both verdicts for linear RGB of width × height pixels; a buffer with fewer than 3 × width × height values, or
// an empty one, gives fractions of 0.
ExposureFlags raw_exposure_flags(std::span<const float> rgb, size_t width, size_t height, bool over_enabled,
                                 uint32_t over_sensitivity, bool under_enabled, uint32_t under_sensitivity);

}  // namespace engine
