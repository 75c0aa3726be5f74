/*
 * Finds the JFIF segment by walking the marker segments from just after the start marker, then
 * reads or overwrites its density bytes at fixed offsets. The reader and the writer both check the
 * start marker before the walk, which does not check it itself. Writing never changes the length
 * of the data.
 */
#include "image/jpeg/jfif_density.h"

#include <algorithm>

namespace engine {
namespace {

// Offsets from the segment's FF: units, then the two big-endian densities.
constexpr size_t kUnitsAt = 11;
constexpr size_t kXDensityAt = 12;
constexpr size_t kYDensityAt = 14;

uint32_t jfif_be16(std::span<const uint8_t> bytes, size_t at) {
  return (static_cast<uint32_t>(bytes[at]) << 8) | bytes[at + 1];
}

bool is_jfif_app0(std::span<const uint8_t> jpeg, size_t at) {
  const size_t length = jfif_be16(jpeg, at + 2);
  static constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
  // The length counts its own two bytes, so the segment ends at at + 2 + length. A length of at
  // least 14 therefore covers offsets up to 15, the last byte of the second density, and callers
  // can index all the density fields unchecked.
  return length >= 14 && at + 2 + length <= jpeg.size() &&
         std::equal(std::begin(kJfif), std::end(kJfif), jpeg.begin() + static_cast<ptrdiff_t>(at + 4));
}

void put_jfif_be16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

std::optional<size_t> find_jfif_app0(std::span<const uint8_t> jpeg) {
  size_t i = 2;
  while (i + 4 < jpeg.size()) {
    if (jpeg[i] != 0xFF) {
      ++i;
      continue;
    }
    const uint8_t marker = jpeg[i + 1];
    if (marker == 0xE0 && is_jfif_app0(jpeg, i)) return i;
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    // Restart and start markers carry no length field, so only their two bytes are skipped.
    if (marker >= 0xD0 && marker <= 0xD8) {
      i += 2;
      continue;
    }
    if (i + 3 >= jpeg.size()) return std::nullopt;
    const size_t length = jfif_be16(jpeg, i + 2);
    if (length < 2) return std::nullopt;
    // A segment at 2 with length 16 puts the next marker at 20. An APP0 that is not JFIF is passed
    // over in this way too.
    i += 2 + length;
  }
  return std::nullopt;
}

std::optional<PrintResolution> read_jfif_resolution(std::span<const uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  const auto app0 = find_jfif_app0(jpeg);
  if (!app0) return std::nullopt;
  const uint8_t units = jpeg[*app0 + kUnitsAt];
  if (units != 1 && units != 2) return std::nullopt;
  return print_resolution(jfif_be16(jpeg, *app0 + kXDensityAt), jfif_be16(jpeg, *app0 + kYDensityAt),
                          units == 1 ? ResolutionUnit::Inch : ResolutionUnit::Centimetre);
}

// Both checks come before the first write, so on an error the bytes are unchanged.
std::expected<void, EngineError> write_jfif_density(std::vector<uint8_t>& jpeg, const JfifDensity& density) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
    return std::unexpected(EngineError{"无效的 JPEG 数据", {}});
  const auto app0 = find_jfif_app0(jpeg);
  if (!app0) return std::unexpected(EngineError{"JPEG 中未找到 JFIF APP0 段", {}});
  jpeg[*app0 + kUnitsAt] = density.units;
  put_jfif_be16(jpeg, *app0 + kXDensityAt, density.x);
  put_jfif_be16(jpeg, *app0 + kYDensityAt, density.y);
  return {};
}

}  // namespace engine
