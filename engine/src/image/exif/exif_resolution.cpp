/*
 * Finds the three resolution fields of the main image, decodes their big-endian value bytes and
 * hands the numbers to print_resolution with a unit. The helpers answer a missing or malformed
 * field with an empty optional or a default, and exif_print_resolution decides which gaps end the
 * search. Bytes are read by index without a check, so type and size are tested before each read.
 */
#include "image/exif/exif_resolution.h"

#include <algorithm>

namespace engine {
namespace {

constexpr uint16_t kXResolution = 0x011A;
constexpr uint16_t kYResolution = 0x011B;
constexpr uint16_t kResolutionUnit = 0x0128;
constexpr uint32_t kUnitInch = 2;
constexpr uint32_t kUnitCentimetre = 3;

// The first match wins when a tag is repeated. The pointer refers into the block and is valid only
// while that block stays unchanged.
const ExifField* main_image_resolution_field(const ExifBlock& exif, uint16_t tag) {
  const auto found = std::ranges::find_if(exif, [tag](const ExifField& field) {
    return field.tag == tag && field.context == ExifContext::Tiff && field.directory == 0 && field.count >= 1;
  });
  return found == exif.end() ? nullptr : &*found;
}

uint32_t exif_value_be32(const std::vector<uint8_t>& bytes, size_t at) {
  return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
         (static_cast<uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
}

// Numerator first, then denominator: 00 00 0B B8 00 00 00 0A is 3000 / 10 = 300.
std::optional<double> resolution_rational(const ExifField* field) {
  if (field == nullptr || field->type != static_cast<uint16_t>(ExifType::Rational) || field->value.size() < 8)
    return std::nullopt;
  const uint32_t denominator = exif_value_be32(field->value, 4);
  if (denominator == 0) return std::nullopt;
  return static_cast<double>(exif_value_be32(field->value, 0)) / denominator;
}

// Only an absent field defaults to inches; one present with another type or too few bytes gives
// none.
std::optional<uint32_t> resolution_unit_code(const ExifField* field) {
  if (field == nullptr) return kUnitInch;
  if (field->type == static_cast<uint16_t>(ExifType::Short) && field->value.size() >= 2)
    return (static_cast<uint32_t>(field->value[0]) << 8) | field->value[1];
  if (field->type == static_cast<uint16_t>(ExifType::Long) && field->value.size() >= 4)
    return exif_value_be32(field->value, 0);
  return std::nullopt;
}

}  // namespace

std::optional<PrintResolution> exif_print_resolution(const ExifBlock& exif) {
  const auto x = resolution_rational(main_image_resolution_field(exif, kXResolution));
  if (!x) return std::nullopt;
  // The fallback also covers a YResolution of the wrong type or with a zero denominator.
  const auto y = resolution_rational(main_image_resolution_field(exif, kYResolution)).value_or(*x);
  const auto unit = resolution_unit_code(main_image_resolution_field(exif, kResolutionUnit));
  if (unit == kUnitInch) return print_resolution(*x, y, ResolutionUnit::Inch);
  if (unit == kUnitCentimetre) return print_resolution(*x, y, ResolutionUnit::Centimetre);
  return std::nullopt;
}

}  // namespace engine
