// The PDF writer's image reader: JPEG bytes back to 8-bit RGB pixels.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "image/rgb8_image.h"

namespace engine {

// Errors are the decoder's own text.
std::expected<Rgb8Image, std::string> read_pdf_jpeg(std::span<const uint8_t> jpeg);

}  // namespace engine
