// EXIF fields as the reader delivers them and the TIFF writer takes them.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Which family of directories a tag belongs to.
enum class ExifContext : uint8_t {
  Tiff,     // IFD0 (main image) and IFD1 (thumbnail)
  Exif,     // the Exif sub-directory
  Gps,      // the GPS sub-directory
  Interop,  // the interoperability sub-directory
};

// The TIFF value types; any other type code is one the writer refuses.
enum class ExifType : uint16_t {
  Byte = 1,
  Ascii = 2,
  Short = 3,
  Long = 4,
  Rational = 5,
  SByte = 6,
  Undefined = 7,
  SShort = 8,
  SLong = 9,
  SRational = 10,
  Float = 11,
  Double = 12,
};

// Bytes per value of a type code; 0 for a code that is not a TIFF value type.
uint32_t exif_type_size(uint16_t type);

struct ExifField {
  uint16_t tag = 0;
  ExifContext context = ExifContext::Tiff;
  // 0 for the main image, 1 for the thumbnail.
  uint8_t directory = 0;
  // A TIFF type code as read (it may be one the writer does not know).
  uint16_t type = 0;
  uint32_t count = 0;
  // The values, big-endian, count × exif_type_size(type) bytes.
  std::vector<uint8_t> value;

  bool operator==(const ExifField&) const = default;
};

// A parsed EXIF block: its fields in the order the reader found them.
using ExifBlock = std::vector<ExifField>;

// One SHORT or LONG value in directory 0.
ExifField exif_short_field(uint16_t tag, ExifContext context, uint16_t value);
ExifField exif_long_field(uint16_t tag, ExifContext context, uint32_t value);

}  // namespace engine
