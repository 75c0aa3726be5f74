// The size a picture is scaled to so that its longer side becomes a given length.
#pragma once

#include <cstdint>

namespace engine {

struct ScaledSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const ScaledSize&) const = default;
};

// s = side / longer side in single precision, each side truncated after scaling and kept at least one
// pixel (a side of 0 or an extreme aspect would give an empty image).
ScaledSize fit_longer_side(uint32_t width, uint32_t height, uint32_t side);

}  // namespace engine
