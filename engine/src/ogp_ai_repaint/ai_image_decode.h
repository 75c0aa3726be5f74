// Images that come back from, or go to, the outside image service arrive as bytes of any format.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "image/rgb8_image.h"

namespace engine {

// The general codec picks the format from the bytes and stays within its allocation limit; pixels are
// returned as stored (an EXIF orientation is not applied), as RGB. The decoder's error text on failure,
// also for an image without pixels.
std::expected<Rgb8Image, std::string> decode_service_image(std::span<const uint8_t> bytes);

}  // namespace engine
