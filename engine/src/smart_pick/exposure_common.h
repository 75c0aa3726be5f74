// Measures shared by the 8-bit and the RAW exposure checks: flatness of the 5 × 5 neighbourhood, and the
// share of the photo covered by large connected patches of masked pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "smart_pick/sensitivity.h"

namespace engine {

// Whether the over and the under check flag the photo.
struct ExposureFlags {
  bool over = false;
  bool under = false;
  bool operator==(const ExposureFlags&) const = default;
};

// The share of the photo in flat blown-out (crushed) patches from which it counts as over- (under-)exposed,
// and the smallest patch that counts, as a share of the photo. Both routes use them.
float min_patch_fraction(Sensitivity level);
float over_fraction_threshold(Sensitivity level);
float under_fraction_threshold(Sensitivity level);

// The standard deviation of each value's 5 × 5 neighbourhood (edges repeated); width × height values in.
std::vector<float> local_std_5x5(std::span<const float> values, size_t width, size_t height);

// At least 180 pixels, but never the whole photo (except a 1-pixel photo).
size_t min_patch_size(size_t pixel_count, float fraction);

// The share of the mask covered by 8-connected patches of at least min_patch pixels; 0 when the mask does
// not hold width × height entries.
float large_component_fraction(std::span<const uint8_t> mask, size_t width, size_t height, size_t min_patch);

}  // namespace engine
