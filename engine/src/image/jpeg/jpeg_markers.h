// The JPEG marker codes that the marker walks over a file's bytes test for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

inline constexpr uint8_t kJpegMarkerPrefix = 0xFF;
inline constexpr uint8_t kJpegStartOfImage = 0xD8;
inline constexpr uint8_t kJpegEndOfImage = 0xD9;
inline constexpr uint8_t kJpegStartOfScan = 0xDA;

// SOF0…SOF15 but DHT, JPG and DAC, which share the range.
constexpr bool is_jpeg_start_of_frame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

constexpr bool is_jpeg_progressive_frame(uint8_t marker) {
  return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

constexpr bool is_jpeg_restart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Markers without a length: TEM, the restart markers and the start of image.
constexpr bool is_jpeg_standalone(uint8_t marker) {
  return marker == 0x01 || is_jpeg_restart(marker) || marker == kJpegStartOfImage;
}

inline uint32_t jpeg_big_endian_16(std::span<const uint8_t> bytes, size_t at) {
  return (static_cast<uint32_t>(bytes[at]) << 8) | bytes[at + 1];
}

}  // namespace engine
