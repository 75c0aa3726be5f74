// The displayed size of an image file, read without decoding its pixels.
#pragma once

#include <expected>
#include <string>

#include "bridge/records/image_tools.h"
#include "runtime/engine_error.h"

namespace engine {

using ImageDimensions = bridge::ImageDimensions;

// Width and height as open_image or the RAW development would produce them, orientation applied.
std::expected<ImageDimensions, EngineError> read_image_dimensions(const std::string& path);

}  // namespace engine
