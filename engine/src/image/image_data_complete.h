// Whether an image file holds its whole picture, told without decoding the photos that plainly do.
#pragma once

#include <expected>
#include <string>

#include "runtime/engine_error.h"

namespace engine {

// Succeeds for a JPEG whose data reaches its end marker, found from its markers alone, and for files that are
// not JPEGs (their decoders find their own faults). A JPEG that stops short of its end marker is decoded to
// tell a whole last scan (some cameras and editors leave the marker out) from data cut inside the picture,
// which is refused as open_whole_image refuses it: "照片数据不完整：文件在图像中途结束". A file that cannot
// be read gives its read error.
std::expected<void, EngineError> check_image_data_complete(const std::string& path);

}  // namespace engine
