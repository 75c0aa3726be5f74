// Carrying the EXIF block of a photo over into a JPEG file written from its pixels.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "runtime/engine_error.h"

namespace engine {

// Rewrites the target JPEG with the source's EXIF block (build_exif_block: orientation and colour space
// reset, dimensions replaced only when both are given). A source that cannot be opened or has no readable
// EXIF block is success with the target untouched, as is a block too large for an APP1 segment (logged).
// The new bytes are written beside the target and renamed over it, so a failure leaves it as it was.
// Errors: reading the target, the writer's, splice_exif_segment's, writing the target.
// Also the bridge function copyExifToJpegFromSource.
std::expected<void, EngineError> copy_exif_into_jpeg(const std::string& source, const std::string& target,
                                                     std::optional<uint32_t> width, std::optional<uint32_t> height);

}  // namespace engine
