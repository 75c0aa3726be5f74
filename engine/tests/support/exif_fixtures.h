// EXIF blocks for the EXIF tests, written here in little-endian byte order (so that a byte-order mistake in
// the engine's big-endian writer shows), and reading EXIF back through Exiv2 for the checks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::testing {

using Bytes = std::vector<uint8_t>;

// One directory entry; `value` holds the values in little-endian order.
struct TiffEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  Bytes value;
};

TiffEntry le_short(uint16_t tag, uint16_t value);
TiffEntry le_long(uint16_t tag, uint32_t value);
TiffEntry le_ascii(uint16_t tag, const std::string& text);  // with its terminating zero
TiffEntry le_rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values);
TiffEntry le_undefined(uint16_t tag, const Bytes& bytes);

struct TiffDirectories {
  std::vector<TiffEntry> ifd0;
  std::vector<TiffEntry> exif;
  std::vector<TiffEntry> gps;
  std::vector<TiffEntry> ifd1;
  // When set, IFD1 gets JPEGInterchangeFormat and its length pointing at these bytes.
  std::optional<Bytes> thumbnail;
};

// "II" TIFF: IFD0 with the Exif and GPS pointers it needs, then the sub-directories and IFD1.
Bytes little_endian_exif(const TiffDirectories& directories);

// The JPEG with an APP1 "Exif" segment carrying the block right after its start marker.
Bytes jpeg_with_exif(std::span<const uint8_t> jpeg, std::span<const uint8_t> block);

// Key ("Exif.Image.Orientation") → Exiv2's text of the value, for every field of a TIFF block.
std::map<std::string, std::string> exif_values(std::span<const uint8_t> tiff_block);

struct JpegSegment {
  uint8_t marker;
  size_t offset;  // of its FF
  Bytes payload;  // after the length field
};
// The segments before the start of scan (or the end of the data), start marker excluded.
std::vector<JpegSegment> jpeg_segments(std::span<const uint8_t> jpeg);

// The TIFF block of the first APP1 "Exif" segment; none without one.
std::optional<Bytes> exif_block_of(std::span<const uint8_t> jpeg);

}  // namespace engine::testing
