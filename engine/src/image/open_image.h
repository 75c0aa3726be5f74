// The engine's one way from an image file to upright sRGB pixels.
#pragma once

#include <expected>
#include <string>

#include "image/decoded_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Decodes a JPEG through TurboJPEG, a PNG through libspng, anything else (and the failures of both)
// through the general codec; JPEG colours are converted to sRGB and the EXIF orientation is applied.
// Camera RAW files are not developed here. A JPEG whose data stops inside the picture still opens, with
// the decoder's fill below the cut and `truncated` set.
std::expected<DecodedImage, EngineError> open_image(const std::string& path);

// An opened photo whose data ends inside the picture becomes the error "照片数据不完整：文件在图像中途结束":
// below the cut it is the decoder's grey, and whatever is computed from it or written of it would be a
// picture nobody took. Other results pass unchanged.
std::expected<DecodedImage, EngineError> refuse_truncated(std::expected<DecodedImage, EngineError> opened);
// open_image for work on the whole photo: a truncated one is refused as above.
std::expected<DecodedImage, EngineError> open_whole_image(const std::string& path);

}  // namespace engine
