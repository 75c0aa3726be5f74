/*
 * Maps TIFF type codes to value sizes and builds fields holding one value. Bytes are split off by
 * shifting, highest first, so the stored order is big-endian on every machine.
 */
#include "image/exif/exif_field.h"

namespace engine {

uint32_t exif_type_size(uint16_t type) {
  // The cast is valid for any 16-bit code because ExifType has a fixed underlying type. Codes
  // without a case leave the switch and give 0, which a caller must test before dividing by the
  // size.
  switch (static_cast<ExifType>(type)) {
    case ExifType::Byte:
    case ExifType::Ascii:
    case ExifType::SByte:
    case ExifType::Undefined:
      return 1;
    case ExifType::Short:
    case ExifType::SShort:
      return 2;
    case ExifType::Long:
    case ExifType::SLong:
    case ExifType::Float:
      return 4;
    case ExifType::Rational:
    case ExifType::SRational:
    case ExifType::Double:
      return 8;
  }
  return 0;
}

// A value of 0x0112 is stored as the bytes 0x01, 0x12.
ExifField exif_short_field(uint16_t tag, ExifContext context, uint16_t value) {
  return ExifField{tag, context,
                   0,   static_cast<uint16_t>(ExifType::Short),
                   1,   {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}};
}

ExifField exif_long_field(uint16_t tag, ExifContext context, uint32_t value) {
  return ExifField{tag,
                   context,
                   0,
                   static_cast<uint16_t>(ExifType::Long),
                   1,
                   {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}};
}

}  // namespace engine
