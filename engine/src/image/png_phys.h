// PNG's pHYs chunk read as a print resolution.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/print_resolution.h"

namespace engine {

// The pHYs chunk among the chunks before the image data, per metre; none without a PNG signature, without
// the chunk, for unit 0 (an aspect ratio only) or an unknown unit, and for a value of 0.
std::optional<PrintResolution> read_png_resolution(std::span<const uint8_t> png);

}  // namespace engine
