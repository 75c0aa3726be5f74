// A photo as the retouch pipeline starts from it: the 8-bit RGB picture the models read and the working
// image the stages read, both at the size the caller limited the longer side to.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "image/working_rgb.h"
#include "runtime/engine_error.h"

namespace engine {

struct RetouchPhoto {
  Rgb8Image rgb8;
  WorkingRgb working;
};

// Whether a picture of this size is shrunk for the limit (0: no limit).
bool shrinks_for_limit(uint32_t width, uint32_t height, uint32_t max_side);

// A camera RAW file developed within max_side; the 8-bit picture converted from the development.
std::expected<RetouchPhoto, EngineError> develop_raw_photo(const std::string& path, uint32_t max_side);

// An upright decoded picture as 8-bit RGB, shrunk with Lanczos3 when the limit asks for it.
Rgb8Image rgb8_from_decoded(DecodedImage image, uint32_t max_side);

// The same picture with its working image made from the 8-bit picture.
RetouchPhoto photo_from_decoded(DecodedImage image, uint32_t max_side);

}  // namespace engine
