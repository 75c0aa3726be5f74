// The PNG fast path: straight to 8-bit RGB inside libspng, from the file's bytes in memory.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Alpha and transparency dropped, 16-bit samples reduced, palette and grey expanded, no gamma.
// Errors: "spng: {cause}" (also for an image over the codec's allocation limit) and
// "spng RGB 缓冲与 {w}x{h} 不一致".
std::expected<Rgb8Image, EngineError> decode_png_rgb8(std::span<const uint8_t> png);

}  // namespace engine
