// Writing pixels to an image file whose format the path's extension names: PNG or JPEG.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "image/pixel_layout.h"
#include "runtime/engine_error.h"

namespace engine {

// 8-bit layouts only. The file is created or truncated. Errors: "unsupported image file extension: {path}",
// "unsupported pixel layout for an image file", "pixel buffer does not match {w}x{h}", the encoder's, and
// the file system's text.
std::expected<void, EngineError> write_image_file(const std::string& path, std::span<const uint8_t> pixels,
                                                  uint32_t width, uint32_t height, PixelLayout layout);

// The first width × height × 4 bytes of `rgba` as an 8-bit RGBA image, creating missing parent folders.
// Errors: the plain file-system error of the folders, "invalid rgba size {w}x{h}", "write png {path}: {cause}".
std::expected<void, EngineError> write_png_file(const std::string& path, uint32_t width, uint32_t height,
                                                std::span<const uint8_t> rgba);

}  // namespace engine
