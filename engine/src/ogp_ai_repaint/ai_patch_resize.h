// Bringing AI repaint patches and masks to an exact size: integer factors as box means and pixel blocks,
// the rest through the engine's Lanczos-3, edges repeated where a fitted image falls short.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/rgb8_image.h"

namespace engine {

// Exactly width × height: a copy at the same size, the floored mean of f × f blocks for an integer reduction,
// f × f blocks for an integer enlargement, else Lanczos.
Rgb8Image resize_rgb_exact(const Rgb8Image& image, uint32_t width, uint32_t height);

// Exactly width × height (a zero read as 1): the largest size of the image's aspect that fits, then edges
// repeated or the top-left part kept.
Rgb8Image resize_patch_to(const Rgb8Image& image, uint32_t width, uint32_t height);

// Exactly width × height: the top-left part when the image covers it, else pixel (x, y) reads
// (min(x, w − 1), min(y, h − 1)).
Rgb8Image pad_rgb_to_size(const Rgb8Image& image, uint32_t width, uint32_t height);

// The same for interleaved pixels of any channel count; the image must not be empty.
std::vector<uint8_t> pad_pixels_to_size(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                        uint32_t channels, uint32_t new_width, uint32_t new_height);

// Each pixel repeated as a factor × factor block.
std::vector<uint8_t> repeat_pixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                   uint32_t channels, uint32_t factor);

// Whether w1 : h1 equals w2 : h2 (compared as 64-bit cross products).
inline bool same_aspect(uint64_t w1, uint64_t h1, uint64_t w2, uint64_t h2) { return w1 * h2 == h1 * w2; }

}  // namespace engine
