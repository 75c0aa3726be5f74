// The size rules around the JPEG paths: fitting a size into a square and choosing TurboJPEG's DCT scale.
#pragma once

#include <cstdint>

namespace engine {

struct PixelSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The size scaled to fit a max_side square (unchanged when it already fits): the width rounded and kept
// within 1…max_side, the height rounded and at least 1. A max_side of 0 counts as 1.
PixelSize fit_within_max_side(uint32_t width, uint32_t height, uint32_t max_side);

// The largest of 8, 4, 2 whose reduction still leaves the long side at least `target`; 1 when none does.
uint32_t scaling_denominator(uint32_t long_side, uint32_t target);

// A rectangle in displayed pixels of a photo of the logical size (0 counts as 1), moved onto an image of
// the decoded size (both sides > 0): start floored, size ceiled and at least 1, all kept inside it. In f32.
PixelRect scale_rect_to_decoded(const PixelRect& rect, PixelSize logical, PixelSize decoded);

// A JPEG quality that arrives as a byte: 0 becomes 1, above 100 becomes 100.
uint8_t jpeg_quality_from_byte(uint8_t quality);

}  // namespace engine
