/*
 * Converts between RGB images and a flat RGBA byte array with a small size header. Packing writes
 * the header and then fills the pixels in parallel; unpacking proves that the header agrees with
 * the buffer length before it allocates or reads a pixel. Header bytes are placed by shifts, so
 * the layout does not depend on the machine's byte order.
 */
#include "live_portrait/packed_rgba.h"

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "runtime/huge_pages.h"

namespace engine {
namespace {

constexpr size_t kPackedHeaderLen = 8;

// Lowest byte first: 640 is 0x280 and is stored as 80 02 00 00.
void put_u32_le(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_u32_le(const uint8_t* in) {
  // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 128
  // or more would be shifted into the sign bit.
  return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

}  // namespace

void expand_rgb8_to_rgba(const Rgb8Image& image, uint8_t* rgba) {
  const size_t w = image.width;
  // Each row writes its own stretch of `rgba`, so the tasks need no lock. The caller must provide
  // the full width × height × 4 bytes.
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, image.height), [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t y = rows.begin(); y != rows.end(); ++y) {
      const uint8_t* src = image.pixels.data() + y * w * 3;
      uint8_t* dst = rgba + y * w * 4;
      for (size_t k = 0; k < w; ++k) {
        dst[k * 4] = src[k * 3];
        dst[k * 4 + 1] = src[k * 3 + 1];
        dst[k * 4 + 2] = src[k * 3 + 2];
        dst[k * 4 + 3] = 255;
      }
    }
  });
}

std::vector<uint8_t> pack_rgba(const Rgb8Image& image) {
  // A 2 × 1 image takes 8 + 2 · 4 = 16 bytes. Widening the width first keeps the product out of
  // 32-bit arithmetic.
  std::vector<uint8_t> out = zeroed_vector<uint8_t>(kPackedHeaderLen + size_t{image.width} * image.height * 4);
  put_u32_le(out.data(), image.width);
  put_u32_le(out.data() + 4, image.height);
  expand_rgb8_to_rgba(image, out.data() + kPackedHeaderLen);
  return out;
}

std::expected<Rgb8Image, EngineError> unpack_packed_rgba(std::span<const uint8_t> packed) {
  if (packed.size() < kPackedHeaderLen) return std::unexpected(EngineError{"packed rgba too short", {}});
  const uint32_t width = get_u32_le(packed.data());
  const uint32_t height = get_u32_le(packed.data() + 4);
  if (width == 0 || height == 0) return std::unexpected(EngineError{"invalid packed rgba size", {}});
  // Up to 8 + (2^32 − 1)² · 4, beyond 64 bits: computed wide so that a wrapped length never matches.
  const auto expected = static_cast<unsigned __int128>(width) * height * 4 + kPackedHeaderLen;
  if (expected != packed.size()) {
    return std::unexpected(
        EngineError{fmt::format("packed rgba length mismatch: {} vs {}", packed.size(), expected), {}});
  }
  // The length check has tied this product to a buffer that really exists, so neither it nor the
  // smaller RGB size can wrap.
  const size_t pixels = size_t{width} * height;
  Rgb8Image out{width, height, std::vector<uint8_t>(pixels * 3)};
  const uint8_t* src = packed.data() + kPackedHeaderLen;
  for (size_t k = 0; k < pixels; ++k) {
    out.pixels[k * 3] = src[k * 4];
    out.pixels[k * 3 + 1] = src[k * 4 + 1];
    out.pixels[k * 3 + 2] = src[k * 4 + 2];
  }
  return out;
}

}  // namespace engine
