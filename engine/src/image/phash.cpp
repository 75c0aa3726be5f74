#include "image/phash.h"

#include <bit>

#include "image/resample.h"

namespace engine {
namespace {

constexpr uint32_t kCells = kPerceptualHashSide * kPerceptualHashSide;

uint32_t cell_grey(const uint8_t* rgb) {
  return (299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2]) / 1000u;
}

}  // namespace

PerceptualHash perceptual_hash(const Rgb8Image& image) {
  PerceptualHash hash;
  if (image.width == 0 || image.height == 0) return hash;
  // The resampler's vertical pass reads the 8-bit rows once into 16 float rows of the full width, then
  // reduces those rows to 16 cells: the only buffer is 16 × width × 3 floats, whatever the photo's size.
  const Rgb8Image cells = resize_rgb8(image, kPerceptualHashSide, kPerceptualHashSide, ResampleFilter::Triangle);
  std::array<uint32_t, kCells> grey{};
  uint32_t sum = 0;
  for (uint32_t c = 0; c < kCells; ++c) {
    grey[c] = cell_grey(cells.pixels.data() + size_t{c} * 3);
    sum += grey[c];
  }
  const uint32_t mean = sum / kCells;
  for (uint32_t c = 0; c < kCells; ++c) {
    if (grey[c] > mean) hash.words[c / 64] |= uint64_t{1} << (63 - c % 64);
  }
  return hash;
}

uint32_t hash_distance(const PerceptualHash& a, const PerceptualHash& b) {
  uint32_t bits = 0;
  for (size_t k = 0; k < a.words.size(); ++k) bits += static_cast<uint32_t>(std::popcount(a.words[k] ^ b.words[k]));
  return bits;
}

}  // namespace engine
