// Putting an EXIF block into a JPEG byte stream as its APP1 segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "image/exif/exif_field.h"
#include "runtime/engine_error.h"

namespace engine {

// The APP1 length field counts itself, the "Exif\0\0" identifier and the block in 16 bits.
inline constexpr size_t kMaxExifBlockBytes = 65535 - 8;

// The source's fields for new upright sRGB pixels: Orientation and ColorSpace become 1, and when both
// width and height are given the four dimension fields become them; everything else passes. Serialised
// by write_exif_tiff; its errors are returned.
std::expected<std::vector<uint8_t>, EngineError> build_exif_block(const ExifBlock& exif, std::optional<uint32_t> width,
                                                                  std::optional<uint32_t> height);

// FF E1, the length, "Exif\0\0", the block. The block must not exceed kMaxExifBlockBytes.
std::vector<uint8_t> exif_app1_segment(std::span<const uint8_t> block);

// The JPEG with the block in an APP1 segment: the first APP1 among the leading start-of-image and APP0
// segments is replaced (whatever it carries); without one the segment goes right after the first two
// bytes. Errors, instead of a broken stream: data shorter than 2 bytes, a block over kMaxExifBlockBytes,
// and a leading APP1 whose length field is below 2 or runs past the end.
std::expected<std::vector<uint8_t>, EngineError> splice_exif_segment(std::vector<uint8_t> jpeg,
                                                                     std::span<const uint8_t> block);

// build_exif_block with the dimensions, then splice_exif_segment. A block too large for APP1 is left out
// (logged): the JPEG comes back without it.
std::expected<std::vector<uint8_t>, EngineError> embed_exif_in_jpeg(std::vector<uint8_t> jpeg, const ExifBlock& exif,
                                                                    uint32_t width, uint32_t height);

}  // namespace engine
