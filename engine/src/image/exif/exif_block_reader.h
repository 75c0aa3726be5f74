// The EXIF reader: the EXIF block of an image file, parsed into fields.
#pragma once

#include <optional>
#include <string>

#include "image/exif/exif_field.h"

namespace engine {

// The fields of the file's EXIF block. The container is recognised by its leading bytes (TIFF and camera
// RAW files of TIFF structure, JPEG, HEIF, PNG, WebP among others). Fields of the main image, thumbnail,
// Exif, GPS and interoperability directories are kept; maker-note sub-directories are not. None when the
// file cannot be opened or has no readable EXIF block.
std::optional<ExifBlock> read_exif_block(const std::string& path);

}  // namespace engine
