// What a compressed JPEG keeps of its source: the EXIF block (upright, with the new pixel size) and the print
// resolution. Colours need no profile: the pixels were converted to sRGB when the source was opened.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "image/exif/exif_block_reader.h"
#include "image/print_resolution.h"
#include "runtime/engine_error.h"

namespace engine::compress {

struct CarriedMetadata {
  std::optional<ExifBlock> exif;
  std::optional<PrintResolution> resolution;
};

// Nothing for a source that states neither.
CarriedMetadata read_carried_metadata(const std::string& path);

// The encoder's JPEG with them written in. Errors: those of the EXIF splice and of the density write.
std::expected<std::vector<uint8_t>, EngineError> with_carried_metadata(std::vector<uint8_t> jpeg,
                                                                       const CarriedMetadata& metadata,
                                                                       uint32_t width, uint32_t height);

// How many bytes they add to a JPEG, so that a size target leaves room for them.
uint64_t carried_metadata_bytes(const CarriedMetadata& metadata);

}  // namespace engine::compress
