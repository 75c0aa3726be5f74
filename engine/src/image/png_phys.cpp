/*
 * Walks the chunk list from just past the signature until it meets pHYs, then hands that chunk's
 * two values to print_resolution for checking. The walk ends at IDAT or IEND, and each chunk's
 * head and length are checked against the buffer before its data is read, so a file cut short
 * gives no resolution.
 */
#include "image/png_phys.h"

#include <algorithm>
#include <string_view>

#include "image/file_bytes.h"

namespace engine {
namespace {

constexpr size_t kPngSignatureBytes = 8;
// Length and type before a chunk's data, its CRC after it.
constexpr size_t kPngChunkHeadBytes = 8;
constexpr size_t kPngChunkCrcBytes = 4;
constexpr size_t kPhysBytes = 9;

uint32_t png_be32(std::span<const uint8_t> bytes, size_t at) {
  return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
         (static_cast<uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
}

std::string_view png_chunk_type(std::span<const uint8_t> bytes, size_t at) {
  return {reinterpret_cast<const char*>(bytes.data() + at + 4), 4};
}

}  // namespace

std::optional<PrintResolution> read_png_resolution(std::span<const uint8_t> png) {
  if (!has_png_signature(png)) return std::nullopt;
  size_t at = kPngSignatureBytes;
  while (at + kPngChunkHeadBytes <= png.size()) {
    const size_t length = png_be32(png, at);
    const std::string_view type = png_chunk_type(png, at);
    if (type == "IDAT" || type == "IEND") return std::nullopt;
    const size_t data = at + kPngChunkHeadBytes;
    // The loop condition keeps data within png.size(), so this subtraction cannot wrap, while
    // adding a large length to data could where size_t is 32 bits.
    if (length > png.size() - data) return std::nullopt;
    if (type == "pHYs") {
      if (length != kPhysBytes || png[data + 8] != 1) return std::nullopt;
      return print_resolution(png_be32(png, data), png_be32(png, data + 4), ResolutionUnit::Metre);
    }
    // The CRC is stepped over unread: a first chunk at 8 with 13 data bytes puts the next one at
    // 16 + 13 + 4 = 33.
    at = data + length + kPngChunkCrcBytes;
  }
  return std::nullopt;
}

}  // namespace engine
