// Full-size JPEG decoding through TurboJPEG to 8-bit sRGB.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// jpeg: the bytes from the start marker on. The pixels come back converted by jpeg_icc_to_srgb.
std::expected<Rgb8Image, EngineError> decode_jpeg_turbo_rgb8(std::span<const uint8_t> jpeg);

// read_jpeg_payload, then decode_jpeg_turbo_rgb8; errors of either pass through.
std::expected<Rgb8Image, EngineError> decode_jpeg_file_rgb8(const std::string& path);

}  // namespace engine
