// Whole images between the group-photo engine and the app as one byte array: width and height as u32
// little-endian, then width × height RGBA pixels, rows top to bottom, no padding.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Alpha 255 everywhere; rows copied on the data-parallel pool.
std::vector<uint8_t> pack_rgba(const Rgb8Image& image);

// The pixels as R, G, B, 255 into width × height × 4 bytes at `rgba`; rows on the data-parallel pool.
void expand_rgb8_to_rgba(const Rgb8Image& image, uint8_t* rgba);

// Alpha dropped. Errors: "packed rgba too short", "invalid packed rgba size",
// "packed rgba length mismatch: {actual} vs {expected}".
std::expected<Rgb8Image, EngineError> unpack_packed_rgba(std::span<const uint8_t> packed);

}  // namespace engine
