// 512 × 512 crops and label maps made of horizontal bands, for the harmonisation and blend tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/rgb8_image.h"

namespace engine::testing {

using BandColour = std::array<uint8_t, 3>;

inline constexpr uint32_t kBandRows = 56;

// Band k covers rows k·56 … k·56 + 55; rows past the last band take `rest`.
Rgb8Image banded_crop(const std::vector<BandColour>& bands, BandColour rest);
std::vector<uint8_t> banded_labels(const std::vector<uint8_t>& bands, uint8_t rest);

Rgb8Image uniform_crop(BandColour colour);

}  // namespace engine::testing
