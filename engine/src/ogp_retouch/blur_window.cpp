/*
 * Blurs a window of an RGB region with a separable Gaussian, rows first and then columns.
 * blur_weights makes the kernel, and blur_window takes its reach from the number of weights, so
 * the weights need an odd count and should be made for the same region: the folding depends on the
 * region's size. The horizontal pass fills a float buffer that holds whole byte values, and the
 * vertical pass reads nothing else.
 */
#include "ogp_retouch/blur_window.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Normalised weights for offsets −radius … radius. Taps farther than `reach` read an edge pixel wherever
// they land, so they are folded into the outermost kept taps: the same sums with a kernel bounded in size.
std::vector<float> folded_gaussian_kernel(float sigma, int64_t radius, int64_t reach) {
  // With sigma 10 the radius is 20; on a 5 × 4 region the reach is 5, so 11 weights remain instead
  // of 41 and offsets 6 to 20 go into the two end taps.
  const int64_t kept = std::min(radius, reach);
  std::vector<float> weights(static_cast<size_t>(2 * kept + 1));
  const float two_sigma_sq = 2 * sigma * sigma;
  float total = 0;
  for (int64_t k = -kept; k <= kept; ++k) {
    const float w = std::exp(-static_cast<float>(k * k) / two_sigma_sq);
    weights[static_cast<size_t>(k + kept)] = w;
    total += w;
  }
  double tail = 0;
  for (int64_t k = kept + 1; k <= radius; ++k) {
    // k can grow to 2^40 here, and its square would overflow int64, so the product is taken in
    // float.
    const float w = std::exp(-static_cast<float>(k) * static_cast<float>(k) / two_sigma_sq);
    // Weights fall as k grows, so after the first that underflows to 0 the rest would add nothing.
    if (w == 0) break;
    tail += w;
  }
  weights.front() += static_cast<float>(tail);
  weights.back() += static_cast<float>(tail);
  // The tail counts once per side, which keeps the sum of the weights at 1 after the division.
  total += 2 * static_cast<float>(tail);
  for (auto& w : weights) w /= total;
  return weights;
}

// Drops the fraction instead of rounding: 199.99 becomes 199.
uint8_t truncated_blur_sample(float sum) { return static_cast<uint8_t>(std::min(std::max(sum, 0.0f), 255.0f)); }

}  // namespace

// The view borrows the image's pixels, so the image must outlive it and keep its buffer.
RegionView whole_image_view(const Rgb8Image& image) {
  return {image.pixels.data(), size_t{image.width} * 3, image.width, image.height};
}

std::vector<uint8_t> blur_window(const RegionView& region, std::span<const float> weights, BlurWindow window) {
  const auto kept = static_cast<int64_t>(weights.size() / 2);
  const int64_t last_column = region.width - 1, last_row = region.height - 1;
  const auto span = static_cast<size_t>(window.x1 - window.x0) * 3;
  // Rows 10 to 20 with 3 taps a side in a region 22 rows high need rows 7 to 22, ends exclusive.
  const int64_t first_row = std::max<int64_t>(window.y0 - kept, 0);
  const int64_t end_row = std::min<int64_t>(window.y1 + kept, last_row + 1);
  // Samples are held as floats of their byte values, so each is converted once rather than once per tap.
  std::vector<float> horizontal(static_cast<size_t>(end_row - first_row) * span);
  std::vector<float> padded(span + static_cast<size_t>(2 * kept) * 3);
  std::vector<float> sums(span);
  for (int64_t r = first_row; r < end_row; ++r) {
    const uint8_t* row = region.origin + static_cast<size_t>(r) * region.row_bytes;
    for (int64_t i = 0; i < window.x1 - window.x0 + 2 * kept; ++i) {
      // Clamping here puts the repeated edge pixels into the padded row, so the summing loop needs
      // no edge test.
      const int64_t column = std::min(std::max<int64_t>(window.x0 - kept + i, 0), last_column);
      for (int c = 0; c < 3; ++c) padded[static_cast<size_t>(i * 3 + c)] = row[column * 3 + c];
    }
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (size_t k = 0; k < weights.size(); ++k) {
      const float wk = weights[k];
      // The padded row starts `kept` pixels left of the window, so weight k reads it shifted by k
      // pixels.
      const float* src = padded.data() + k * 3;
      for (size_t j = 0; j < span; ++j) sums[j] += wk * src[j];
    }
    float* out = horizontal.data() + static_cast<size_t>(r - first_row) * span;
    for (size_t j = 0; j < span; ++j) out[j] = truncated_blur_sample(sums[j]);
  }
  std::vector<uint8_t> blurred(static_cast<size_t>(window.y1 - window.y0) * span);
  for (int64_t y = window.y0; y < window.y1; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (int64_t k = -kept; k <= kept; ++k) {
      const float wk = weights[static_cast<size_t>(k + kept)];
      // The same clamp bounded first_row and end_row, so for a window inside the region this row
      // has been filtered.
      const int64_t r = std::min(std::max<int64_t>(y + k, 0), last_row);
      const float* src = horizontal.data() + static_cast<size_t>(r - first_row) * span;
      for (size_t j = 0; j < span; ++j) sums[j] += wk * src[j];
    }
    uint8_t* out = blurred.data() + static_cast<size_t>(y - window.y0) * span;
    for (size_t j = 0; j < span; ++j) out[j] = truncated_blur_sample(sums[j]);
  }
  return blurred;
}

std::vector<float> blur_weights(float sigma, const RegionView& region) {
  // Written as a negation so that a NaN sigma also gives the identity kernel.
  if (!(sigma > 0)) return {1.0f};
  const double radius_d = std::ceil(2.0 * static_cast<double>(sigma));
  const int64_t reach = std::max(region.width, region.height);
  // The cap keeps the cast defined for a huge or infinite sigma.
  const auto radius = static_cast<int64_t>(std::min(radius_d, 0x1p40));
  return folded_gaussian_kernel(sigma, radius, reach);
}

}  // namespace engine
