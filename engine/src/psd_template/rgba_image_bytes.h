// Encoded image bytes held in memory to 8-bit RGBA through the general image codec.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "image/decoded_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Any format the codec recognises by its signature; errors are the codec's own text.
std::expected<DecodedImage, EngineError> decode_rgba8_bytes(std::span<const uint8_t> bytes);

}  // namespace engine
