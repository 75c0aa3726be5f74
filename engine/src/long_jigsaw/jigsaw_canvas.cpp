/*
 * Checks the memory for a long jigsaw's canvas, fills it with one colour and copies tiles onto it.
 * The functions share the packed pixel layout, three bytes per pixel without row padding, on which
 * their offsets rest.
 */
#include "long_jigsaw/jigsaw_canvas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

}  // namespace

std::expected<void, EngineError> check_jigsaw_canvas_memory(uint32_t width, uint32_t height, uint64_t available_bytes) {
  // The 64-bit factor comes first so that the product is not formed in 32 bits: 40000 × 40000
  // needs 4.8 billion bytes.
  const uint64_t needed = uint64_t{3} * width * height;
  if (available_bytes == 0 || needed <= available_bytes / 2) return {};
  // The need is rounded up to whole MB and the available figure down, so 3,000,000 bytes are
  // reported as 3 MB.
  return std::unexpected(
      EngineError{fmt::format("长图画布 {}x{} 需要 {} MB 内存，超过可用内存 {} MB 的一半，请减少照片数量或缩小尺寸",
                              width, height, (needed + kMiB - 1) / kMiB, available_bytes / kMiB),
                  {}});
}

Rgb8Image jigsaw_canvas(uint32_t width, uint32_t height, uint32_t argb) {
  const uint8_t colour[3] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb)};
  Rgb8Image canvas{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  // With a side of 0 there is no first row to write or copy from.
  if (canvas.pixels.empty()) return canvas;
  // One row by hand, then every further row copied from it.
  const size_t row_bytes = size_t{3} * width;
  for (size_t i = 0; i < row_bytes; ++i) canvas.pixels[i] = colour[i % 3];
  for (uint32_t y = 1; y < height; ++y)
    std::memcpy(canvas.pixels.data() + y * row_bytes, canvas.pixels.data(), row_bytes);
  return canvas;
}

void paste_jigsaw_tile(Rgb8Image& canvas, const Rgb8Image& tile, uint64_t left, uint64_t top) {
  if (left >= canvas.width || top >= canvas.height) return;
  // The return above keeps this subtraction from wrapping. A tile 300 wide at left = 900 on a
  // canvas of 1000 copies 100 columns.
  const uint64_t columns = std::min<uint64_t>(tile.width, canvas.width - left);
  const uint64_t rows = std::min<uint64_t>(tile.height, canvas.height - top);
  for (uint64_t y = 0; y < rows; ++y) {
    // The source advances by the full tile width even when fewer columns are copied; otherwise a
    // clipped tile would come out skewed.
    std::memcpy(canvas.pixels.data() + ((top + y) * canvas.width + left) * 3, tile.pixels.data() + y * tile.width * 3,
                columns * 3);
  }
}

}  // namespace engine
