/*
 * Turns an image upright by walking the output pixel by pixel and fetching each one from the
 * stored position that source_of gives, so no output pixel is skipped or written twice. Both
 * apply_orientation overloads go through the turn template, which handles the sample type and
 * channel count they pass; Normal returns a copy before reaching it. The exchanged output size is
 * worked out in the callers and again inside turn, and the two must agree because turn returns
 * bare samples without a size.
 */
#include "image/exif/exif_orientation.h"

#include <algorithm>

namespace engine {
namespace {

struct Source {
  uint32_t x;
  uint32_t y;
};

// The stored pixel shown at (x, y) of the displayed image, for a stored image of width w and height h.
Source source_of(ExifOrientation orientation, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  // Codes 5 to 8 take the stored column from y and the stored row from x, which fits because x
  // then stays below h and y below w. With w = 3, h = 2 and Rotate90Cw, displayed (0, 0) comes
  // from stored (0, 1) and displayed (1, 2) from stored (2, 0).
  switch (orientation) {
    case ExifOrientation::Normal: return {x, y};
    case ExifOrientation::MirrorHorizontal: return {w - 1 - x, y};
    case ExifOrientation::Rotate180: return {w - 1 - x, h - 1 - y};
    case ExifOrientation::MirrorVertical: return {x, h - 1 - y};
    case ExifOrientation::Rotate90CwMirrorHorizontal: return {y, x};
    case ExifOrientation::Rotate90Cw: return {y, h - 1 - x};
    case ExifOrientation::Rotate270CwMirrorHorizontal: return {w - 1 - y, h - 1 - x};
    case ExifOrientation::Rotate270Cw: return {w - 1 - y, x};
  }
  return {x, y};
}

template <class T>
std::vector<T> turn(const std::vector<T>& in, uint32_t w, uint32_t h, uint32_t channels, ExifOrientation orientation) {
  const bool swap = orientation_swaps_dimensions(orientation);
  const uint32_t out_w = swap ? h : w;
  const uint32_t out_h = swap ? w : h;
  std::vector<T> out(in.size());
  for (uint32_t y = 0; y < out_h; ++y) {
    T* row = out.data() + size_t{y} * out_w * channels;
    for (uint32_t x = 0; x < out_w; ++x) {
      const Source s = source_of(orientation, x, y, w, h);
      // Widening to size_t before multiplying keeps large images from wrapping in 32 bits.
      const T* pixel = in.data() + (size_t{s.y} * w + s.x) * channels;
      std::copy(pixel, pixel + channels, row + size_t{x} * channels);
    }
  }
  return out;
}

}  // namespace

ExifOrientation exif_orientation_from_code(uint32_t code) {
  if (code >= 1 && code <= 8) return static_cast<ExifOrientation>(code);
  return ExifOrientation::Normal;
}

DecodedImage apply_orientation(const DecodedImage& image, ExifOrientation orientation) {
  if (orientation == ExifOrientation::Normal) return image;
  const bool swap = orientation_swaps_dimensions(orientation);
  DecodedImage out{swap ? image.height : image.width, swap ? image.width : image.height, image.layout, {}};
  // The visit calls turn for the sample type the image holds, so the result holds the same type.
  std::visit([&](const auto& samples) {
    out.pixels = turn(samples, image.width, image.height, image.channels(), orientation);
  }, image.pixels);
  return out;
}

Rgb8Image apply_orientation(const Rgb8Image& image, ExifOrientation orientation) {
  if (orientation == ExifOrientation::Normal) return image;
  const bool swap = orientation_swaps_dimensions(orientation);
  return Rgb8Image{swap ? image.height : image.width, swap ? image.width : image.height,
                   turn(image.pixels, image.width, image.height, 3, orientation)};
}

}  // namespace engine
