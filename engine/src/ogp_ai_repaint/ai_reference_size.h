// Bringing a reference photo to a size the outside image service accepts.
#pragma once

#include <cstdint>
#include <expected>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Lanczos-3 down so that the long side is at most 3840 and the area at most 8,294,400 (each side at least
// 16); unchanged when the factor would be 0.999 or more.
Rgb8Image limit_reference_size(const Rgb8Image& image);

// Without strict sizes: the long side within `max_long_side` (clamped to 16..3840), short sides stretched
// to 16. With them: cut to 3:1, limited, cut to multiples of 16 (and again to 3:1 when the rounding left it
// wider), enlarged to a valid size when too small. Errors "OGP_AI_SIZE:reference_too_small",
// "OGP_AI_SIZE:reference_invalid:{w}x{h}".
std::expected<Rgb8Image, EngineError> fit_reference_size(const Rgb8Image& image, bool strict_sizes,
                                                         uint32_t max_long_side);

}  // namespace engine
