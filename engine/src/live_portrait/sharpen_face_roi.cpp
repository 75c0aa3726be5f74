#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "live_portrait/paste.h"

namespace engine {
namespace {

constexpr float kMinSharpenStrength = 0.06f;

// Per-channel summed-area tables of a region, 64-bit so that a large face region's sums never wrap.
struct RegionSums {
  uint32_t width;
  uint32_t height;
  std::array<std::vector<uint64_t>, 3> tables;  // (width + 1) × (height + 1), zero first row and column

  uint64_t box(size_t c, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
    const auto& t = tables[c];
    const size_t stride = size_t{width} + 1;
    return t[y1 * stride + x1] - t[y0 * stride + x1] - t[y1 * stride + x0] + t[y0 * stride + x0];
  }
};

RegionSums region_sums(const std::vector<uint8_t>& region, uint32_t width, uint32_t height) {
  const size_t stride = size_t{width} + 1;
  RegionSums sums{width, height, {}};
  for (auto& t : sums.tables) t.assign(stride * (size_t{height} + 1), 0);
  for (uint32_t y = 0; y < height; ++y) {
    std::array<uint64_t, 3> row_sum{};
    for (uint32_t x = 0; x < width; ++x) {
      for (size_t c = 0; c < 3; ++c) {
        row_sum[c] += region[(size_t{y} * width + x) * 3 + c];
        sums.tables[c][(size_t{y} + 1) * stride + x + 1] = sums.tables[c][size_t{y} * stride + x + 1] + row_sum[c];
      }
    }
  }
  return sums;
}

}  // namespace

void sharpen_face_roi(Rgb8Image& image, uint32_t w, uint32_t h, const RoiMask& mask, float amount) {
  if (w == 0 || h == 0 || !(amount > 0.0f) || image.pixels.empty()) return;
  const uint32_t rw = std::min(w, image.width);
  const uint32_t rh = std::min(h, image.height);
  if (rw == 0 || rh == 0 || !mask.covers(rw, rh)) return;
  std::vector<uint8_t> original(size_t{rw} * rh * 3);
  for (uint32_t t = 0; t < rh; ++t) {
    const auto from = image.pixels.begin() + static_cast<ptrdiff_t>(size_t{t} * image.width * 3);
    std::copy_n(from, size_t{rw} * 3, original.begin() + static_cast<ptrdiff_t>(size_t{t} * rw * 3));
  }
  const RegionSums sums = region_sums(original, rw, rh);
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, rh), [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t t = rows.begin(); t != rows.end(); ++t) {
      const uint32_t y0 = t >= 2 ? t - 2 : 0;
      const uint32_t y1 = std::min(t + 3, rh);
      for (uint32_t j = 0; j < rw; ++j) {
        const float m = std::fmin(std::fmax(mask.weight(t, j), 0.0f), 1.0f);
        const float k = m * m;
        if (k < kMinSharpenStrength) continue;
        const uint32_t x0 = j >= 2 ? j - 2 : 0;
        const uint32_t x1 = std::min(j + 3, rw);
        const auto count = static_cast<double>(uint64_t{x1 - x0} * (y1 - y0));
        for (size_t c = 0; c < 3; ++c) {
          const auto mean = static_cast<float>(static_cast<double>(sums.box(c, x0, y0, x1, y1)) / count);
          const auto orig = static_cast<float>(original[(size_t{t} * rw + j) * 3 + c]);
          const float sharpened = orig + k * amount * (orig - mean);
          image.pixels[(size_t{t} * image.width + j) * 3 + c] =
              static_cast<uint8_t>(std::fmin(std::fmax(sharpened, 0.0f), 255.0f));
        }
      }
    }
  });
}

}  // namespace engine
