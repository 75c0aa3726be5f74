/*
 * Converts between QColor and one packed integer by shifting each channel to or from its byte.
 */
#include "page/component/common/argb_color.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest byte: 0.5 gives 127.5 and so 128.
std::uint32_t channelByte(float fraction) {
  const long rounded = std::lround(static_cast<double>(fraction) * 255.0);
  return static_cast<std::uint32_t>(std::min(255L, std::max(0L, rounded)));
}

}  // namespace

std::uint32_t colorToArgb(const QColor& colour) {
  return channelByte(colour.alphaF()) << 24 | channelByte(colour.redF()) << 16 | channelByte(colour.greenF()) << 8 |
         channelByte(colour.blueF());
}

QColor argbToColor(std::int64_t argb) {
  // Bits above the lowest 32 are ignored, so -1 reads as opaque white.
  const auto byte = [argb](int shift) { return static_cast<int>((static_cast<std::uint64_t>(argb) >> shift) & 0xFF); };
  return QColor(byte(16), byte(8), byte(0), byte(24));
}
