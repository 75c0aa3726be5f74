// The transparency of a PNG watermark picture.
#pragma once

#include <optional>
#include <string>

#include "image/decoded_image.h"

namespace engine {

// open_image reads PNG files through a fast path that drops alpha, which would turn a transparent logo
// into an opaque rectangle. For a PNG file with alpha or a transparency chunk: its pixels with alpha
// from the general codec, upright. None for other files, PNGs without transparency and any failure
// (the opened image then stands).
std::optional<DecodedImage> decode_png_keeping_alpha(const std::string& path);

}  // namespace engine
