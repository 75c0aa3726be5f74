// The print resolution a photo file states: its container's own field first (a JPEG's JFIF density, a
// PNG's pHYs chunk), then its EXIF block's resolution, which is all a camera RAW file has.
#pragma once

#include <optional>
#include <string>

#include "image/print_resolution.h"

namespace engine {

// None when the file states none or cannot be read.
std::optional<PrintResolution> read_source_print_resolution(const std::string& path);

}  // namespace engine
