/*
 * Resizes interleaved 8-bit pixels to an exact size by the simplest way that fits.
 * resize_rgb_exact tries a copy, then box_mean or repeat_pixels for integer factors, and falls
 * back to Lanczos. resize_patch_to builds on it for a different aspect: it scales the whole image
 * to fit inside the target, then fills the rest through pad_rgb_to_size.
 */
#include "ogp_ai_repaint/ai_patch_resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "image/resample.h"

namespace engine {
namespace {

// The common factor f when (from_w, from_h) × f = (to_w, to_h) exactly.
std::optional<uint32_t> integer_factor(uint32_t from_w, uint32_t from_h, uint32_t to_w, uint32_t to_h) {
  // Both sides must divide evenly and by the same factor: 200 × 100 to 600 × 300 gives 3, but to
  // 600 × 200 gives nothing, since 3 and 2 differ.
  if (from_w == 0 || from_h == 0 || to_w % from_w != 0 || to_h % from_h != 0) return std::nullopt;
  const uint32_t f = to_w / from_w;
  // A target width of 0 passes the remainder test above, because 0 divides evenly, and is turned
  // away here as factor 0.
  if (f == 0 || to_h / from_h != f) return std::nullopt;
  return f;
}

// Expects both image sides to be multiples of the factor, which integer_factor has established for
// its caller.
Rgb8Image box_mean(const Rgb8Image& image, uint32_t factor) {
  Rgb8Image out{image.width / factor, image.height / factor, {}};
  out.pixels.resize(size_t{out.width} * out.height * 3);
  const uint64_t area = uint64_t{factor} * factor;
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      uint64_t sum[3] = {0, 0, 0};
      for (uint32_t dy = 0; dy < factor; ++dy) {
        const uint8_t* row = image.pixels.data() + (size_t{y * factor + dy} * image.width + size_t{x} * factor) * 3;
        // Runs over the block's row byte by byte; dx % 3 picks the channel, as the pixels are
        // packed RGB.
        for (uint32_t dx = 0; dx < factor * 3; ++dx) sum[dx % 3] += row[dx];
      }
      uint8_t* dst = out.pixels.data() + (size_t{y} * out.width + x) * 3;
      // Integer division drops the fraction: 10, 11, 11 and 11 sum to 43, and 43 / 4 gives 10.
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>(sum[c] / area);
    }
  }
  return out;
}

uint32_t at_least_one(uint32_t v) { return std::max(v, 1u); }

// The lower bound keeps a thin image from vanishing: 1000 × 1 fitted into 10 × 10 has scale 0.01,
// and its height would round to 0. The upper bound keeps rounding from passing the target.
uint32_t fitted_side(uint32_t side, double scale, uint32_t limit) {
  return static_cast<uint32_t>(std::clamp(std::round(side * scale), 1.0, static_cast<double>(limit)));
}

}  // namespace

std::vector<uint8_t> repeat_pixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                   uint32_t channels, uint32_t factor) {
  const size_t out_width = size_t{width} * factor;
  std::vector<uint8_t> out(out_width * height * factor * channels);
  for (uint32_t y = 0; y < height; ++y) {
    // Only the first output row of each block is built pixel by pixel; the other factor − 1 rows
    // are copies of it, so it must be complete before they are made.
    uint8_t* first = out.data() + size_t{y} * factor * out_width * channels;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* src = pixels.data() + (size_t{y} * width + x) * channels;
      for (uint32_t d = 0; d < factor; ++d) std::memcpy(first + (size_t{x} * factor + d) * channels, src, channels);
    }
    for (uint32_t d = 1; d < factor; ++d) std::memcpy(first + d * out_width * channels, first, out_width * channels);
  }
  return out;
}

std::vector<uint8_t> pad_pixels_to_size(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                        uint32_t channels, uint32_t new_width, uint32_t new_height) {
  std::vector<uint8_t> out(size_t{new_width} * new_height * channels);
  const size_t row_bytes = size_t{new_width} * channels;
  for (uint32_t y = 0; y < new_height; ++y) {
    // Rows past the bottom read the last source row again. An image height of 0 would wrap in
    // height − 1, hence the need for a non-empty image.
    const uint8_t* src_row = pixels.data() + size_t{std::min(y, height - 1)} * width * channels;
    uint8_t* dst = out.data() + y * row_bytes;
    const uint32_t copied = std::min(width, new_width);
    std::memcpy(dst, src_row, size_t{copied} * channels);
    // Columns past the right edge repeat the last pixel of the same source row; the loop does not
    // run when the image is wide enough.
    for (uint32_t x = copied; x < new_width; ++x) {
      std::memcpy(dst + size_t{x} * channels, src_row + size_t{width - 1} * channels, channels);
    }
  }
  return out;
}

Rgb8Image pad_rgb_to_size(const Rgb8Image& image, uint32_t width, uint32_t height) {
  return Rgb8Image{width, height, pad_pixels_to_size(image.pixels, image.width, image.height, 3, width, height)};
}

Rgb8Image resize_rgb_exact(const Rgb8Image& image, uint32_t width, uint32_t height) {
  if (width == image.width && height == image.height) return image;
  if (width <= image.width && height <= image.height) {
    // The target is passed first, so the factor says how many source pixels make up one target
    // pixel on each side.
    if (const auto f = integer_factor(width, height, image.width, image.height)) return box_mean(image, *f);
  }
  if (const auto f = integer_factor(image.width, image.height, width, height)) {
    return Rgb8Image{width, height, repeat_pixels(image.pixels, image.width, image.height, 3, *f)};
  }
  return resize_rgb8(image, width, height, ResampleFilter::Lanczos3);
}

Rgb8Image resize_patch_to(const Rgb8Image& image, uint32_t width, uint32_t height) {
  const uint32_t tw = at_least_one(width), th = at_least_one(height);
  const uint32_t w = at_least_one(image.width), h = at_least_one(image.height);
  if (tw == w && th == h) return image;
  if (same_aspect(w, h, tw, th)) return resize_rgb_exact(image, tw, th);
  // The smaller ratio makes the whole image fit. For 300 × 200 into 400 × 400, s = 1.333 gives 400
  // × 267, and padding then repeats the bottom row 133 times.
  const double s = std::min(static_cast<double>(tw) / w, static_cast<double>(th) / h);
  const uint32_t fw = fitted_side(w, s, tw), fh = fitted_side(h, s, th);
  Rgb8Image fitted;
  // One side may already match the target: 300 × 200 into 300 × 400 has s = 1 and needs only
  // padding.
  if (fw == w && fh == h) {
    fitted = image;
  } else if (same_aspect(fw, fh, w, h)) {
    fitted = resize_rgb_exact(image, fw, fh);
  } else {
    fitted = resize_rgb8(image, fw, fh, ResampleFilter::Lanczos3);
  }
  if (fitted.width == tw && fitted.height == th) return fitted;
  // fitted_side holds both sides within the target, so this call only adds pixels and cuts none.
  return pad_rgb_to_size(fitted, tw, th);
}

}  // namespace engine
