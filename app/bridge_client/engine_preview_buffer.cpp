/*
 * Turns the engine's preview bytes into a `QImage`. Both public functions share one decoder and
 * differ only in whether bytes after the pixels are accepted.
 */
#include "bridge_client/engine_preview_buffer.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr qsizetype kPreviewHeaderBytes = 8;

uint32_t littleEndianU32(const QByteArray& bytes, qsizetype offset) {
  uint32_t value = 0;
  // Goes from the highest byte down: D0 07 00 00 gives 0x000007D0, which is 2000.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

std::optional<QImage> decodePreviewBuffer(const QByteArray& buffer, bool tailAllowed) {
  if (buffer.size() < kPreviewHeaderBytes) return std::nullopt;
  const uint32_t width = littleEndianU32(buffer, 0);
  const uint32_t height = littleEndianU32(buffer, 4);
  if (width == 0 || height == 0) return std::nullopt;
  // In 64 bits: two u32 sizes times four cannot overflow it.
  const uint64_t pixelBytes = uint64_t{width} * height * 4;
  const auto available = static_cast<uint64_t>(buffer.size() - kPreviewHeaderBytes);
  // A 2 × 1 preview needs 8 pixel bytes: a buffer of 16 passes both ways, one of 17 only with
  // `tailAllowed`.
  if (tailAllowed ? available < pixelBytes : available != pixelBytes) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
  if (image.isNull()) return std::nullopt;
  const char* pixels = buffer.constData() + kPreviewHeaderBytes;
  const qsizetype rowBytes = qsizetype{width} * 4;
  // Copies by row, because `QImage` decides where each of its scan lines starts.
  for (int y = 0; y < image.height(); ++y) std::memcpy(image.scanLine(y), pixels + y * rowBytes, rowBytes);
  return image;
}

}  // namespace

std::optional<QImage> decodeRetouchPreviewBuffer(const QByteArray& buffer) { return decodePreviewBuffer(buffer, false); }

std::optional<QImage> decodePreviewBufferIgnoringTail(const QByteArray& buffer) {
  return decodePreviewBuffer(buffer, true);
}
