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

// The same decode into the caller's image, for a loop that decodes photo after photo: its storage is reused
// when it has room (decode_rgb8_scaled_into), so a photo of the size decoded before costs neither a fresh buffer
// nor clearing one. The image ends with exactly the pixels decode_jpeg_turbo_rgb8 gives; on failure it is empty.
std::expected<void, EngineError> decode_jpeg_turbo_rgb8_into(std::span<const uint8_t> jpeg, Rgb8Image& image);

// read_jpeg_payload, then decode_jpeg_turbo_rgb8; errors of either pass through.
std::expected<Rgb8Image, EngineError> decode_jpeg_file_rgb8(const std::string& path);

}  // namespace engine
