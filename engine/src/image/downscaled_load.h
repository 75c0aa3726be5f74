// Loading any image file at a reduced size by the cheapest path the file allows.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/decoded_image.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "runtime/engine_error.h"

namespace engine {

// The photo upright with its long side at most target_side (never enlarged): camera RAW files through a
// reduced development (errors final), JPEG files through the DCT-scaled decode, anything else and every
// failed JPEG attempt through open_image and a Lanczos3 resize. RGB8 except on the open_image path, which
// keeps the layout the file decodes to. A target_side of 0 is refused ("缩放加载的目标边长为 0").
std::expected<DecodedImage, EngineError> decode_jpeg_downscaled(const std::string& path, uint32_t target_side);

// A camera RAW file developed fitted into target_side × target_side (0: full size), as 8-bit sRGB.
// Errors: the development's, "RAW → WorkingRgb: {}".
std::expected<DecodedImage, EngineError> raw_preview_rgb8(const std::string& path, uint32_t target_side);

// The size limit_long_side_4096 gives: both sides × 4096 / long side, rounded, at least 1, when the long
// side exceeds 4096; else unchanged.
PixelSize long_side_4096_size(uint32_t width, uint32_t height);

// The image shrunk (Lanczos3) so that its long side is at most 4096; unchanged when it already is.
DecodedImage limit_long_side_4096(DecodedImage image);

}  // namespace engine
