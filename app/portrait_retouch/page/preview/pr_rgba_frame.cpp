/*
 * Checks a reply's length against the sides its header states, then builds a read-only picture
 * over the pixels without copying them.
 */
#include "portrait_retouch/page/preview/pr_rgba_frame.h"

#include <cstdint>

namespace {

std::uint32_t littleEndianWord(const QByteArray& bytes, qsizetype at) {
  // Through unsigned char first, since a byte of 0x80 or more could sign-extend and set all the
  // higher bits of the word.
  const auto byte = [&](qsizetype i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

}  // namespace

std::optional<PrRgbaFrame> prParseRgbaFrame(QByteArray bytes) {
  if (bytes.size() < PrRgbaFrame::kHeaderBytes) return std::nullopt;
  const std::uint64_t width = littleEndianWord(bytes, 0);
  const std::uint64_t height = littleEndianWord(bytes, 4);
  if (width == 0 || height == 0) return std::nullopt;
  const std::uint64_t expected = static_cast<std::uint64_t>(PrRgbaFrame::kHeaderBytes) + width * height * 4;
  if (static_cast<std::uint64_t>(bytes.size()) != expected) return std::nullopt;
  PrRgbaFrame frame;
  // Moved in before the image is built, because the image points into frame.bytes and owns no
  // pixels; it must not outlive them.
  frame.bytes = std::move(bytes);
  frame.width = static_cast<int>(width);
  frame.height = static_cast<int>(height);
  frame.image = QImage(frame.pixels(), frame.width, frame.height, frame.width * 4, QImage::Format_RGBA8888);
  return frame;
}
