// Reading single tags from an EXIF block (a TIFF structure), and finding the block in a JPEG.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/codec/byte_source.h"

namespace engine::codec {

// Where a tag lives: the primary image's directory (IFD0) or its Exif sub-directory.
enum class ExifDirectory : uint8_t { Image, Photo };

struct ExifTagQuery {
  ExifDirectory directory;
  uint16_t tag;
  // Accept LONG as well as SHORT values.
  bool allow_long = false;
};

// The first value of a SHORT (or, when allowed, LONG) tag of the primary image; none when the block is
// unreadable, the tag absent, of another type or without values. A leading "Exif\0\0" is skipped.
std::optional<uint32_t> read_exif_integer(std::span<const uint8_t> block, ExifTagQuery query);

// The EXIF Orientation code of a block, when it has one.
std::optional<uint32_t> read_exif_orientation_code(std::span<const uint8_t> block);

// The TIFF bytes of the first APP1 "Exif" segment before the start of scan of a JPEG stream that begins
// at `start` (FF D8). None when there is none or the markers are broken.
std::optional<std::vector<uint8_t>> find_jpeg_exif_block(ByteSource& source, uint64_t start = 0);

}  // namespace engine::codec
