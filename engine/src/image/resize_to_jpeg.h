// An image file as upright JPEG bytes, no larger than a given long side, with its EXIF block carried over.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_size_rules.h"
#include "runtime/engine_error.h"

namespace engine {

struct ResizePlan {
  // The size the EXIF dimension fields state.
  PixelSize target;
  // The size the pixels are resized to: target fitted to the image's aspect ratio (equal to its size when
  // no resize is needed).
  PixelSize resized;
};

// For a width × height image (both > 0) and the long-side limit: never enlarged; a limit of 0 gives 1 × 1.
ResizePlan plan_resize(uint32_t width, uint32_t height, uint32_t max_side);

// open_image, resize (Lanczos3) by plan_resize, 4:2:0 JPEG at the quality (0 read as 1, above 100 as 100),
// then the source's EXIF block, if it has one, with orientation 1, sRGB and the target size.
// Errors: those of open_image, the encoder and the EXIF writer. Also the bridge function resizeImage.
std::expected<std::vector<uint8_t>, EngineError> resize_image_to_jpeg(const std::string& path, uint32_t max_side,
                                                                      uint8_t quality);

}  // namespace engine
