/*
 * Turns the engine's byte buffer into a sized RGBA preview, checking the header and the exact
 * length before the pixels are taken.
 */
#include "inpaint/data/ip_packed_preview.h"

namespace {

constexpr qsizetype kHeaderBytes = 8;

std::uint32_t littleEndian32(const QByteArray& bytes, qsizetype offset) {
  std::uint32_t value = 0;
  // Builds from the highest byte down: 80 02 00 00 becomes 0x0280, that is 640. Without the
  // unsigned cast a signed char of 0x80 would extend its sign over the higher bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
  return value;
}

}  // namespace

std::optional<IpPackedPreview> parseIpPackedPreview(const QByteArray& bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  const std::uint32_t width = littleEndian32(bytes, 0);
  const std::uint32_t height = littleEndian32(bytes, 4);
  if (width == 0 || height == 0) return std::nullopt;
  // 64-bit arithmetic: two 32-bit sides cannot overflow it.
  const std::uint64_t pixelBytes = std::uint64_t{width} * height * 4;
  if (static_cast<std::uint64_t>(bytes.size() - kHeaderBytes) != pixelBytes) return std::nullopt;
  return IpPackedPreview{.width = width, .height = height, .rgba = bytes.mid(kHeaderBytes)};
}
