// Opening a JPEG file for a region decode: the checks that send a file to the whole-file path instead.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "image/exif/exif_orientation.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "runtime/engine_error.h"

namespace engine {

struct JpegRegionSource {
  std::vector<uint8_t> jpeg;  // from the start marker
  JpegHeader header;
  McuSize mcu;
  ExifOrientation orientation;
};

// Which failures end the call with their error; the others send the file to the whole-file path.
struct RegionOpenRules {
  bool read_error_fails;
  // Only for a file that starts with the marker: a marker found further in may be chance bytes of another
  // format, whose "header" does not read.
  bool header_error_fails;
  bool orientation_error_fails;
};

// None when the whole-file path must serve: a camera RAW name, no start marker, a lossless JPEG, a
// subsampling without an MCU size, a displayed header size other than `logical`, or a failure the rules let
// fall back. A decompressor that cannot be made is always an error (TurboJPEG's text).
std::expected<std::optional<JpegRegionSource>, EngineError> open_jpeg_region(const std::string& path, PixelSize logical,
                                                                             RegionOpenRules rules);

}  // namespace engine
