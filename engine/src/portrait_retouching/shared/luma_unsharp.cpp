/*
 * Raises local contrast by adding one luminance difference to all three channels of a pixel. The
 * luma plane is blurred by two rounds of box means, rows then columns, and what the blur removed
 * is scaled by mask and amount. The result is a new image; the input is only read.
 */
#include "portrait_retouching/shared/luma_unsharp.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t kUnsharpRadius = 2;

// Box mean of radius min(2, n − 1) along n samples `stride` apart; windows cut at the ends.
void unsharp_box_line(const float* in, float* out, std::size_t n, std::size_t stride) {
  // n must be at least 1, or n - 1 wraps around; the zero-pixel return in luma_unsharp_mask
  // ensures it.
  const std::size_t radius = std::min(kUnsharpRadius, n - 1);
  double sum = 0.0;
  std::size_t hi = 0;  // one past the last sample in the window
  std::size_t lo = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Both bounds only move forward, so the running sum costs the same at any radius. With n = 5,
    // i = 0 averages samples 0..2 and i = 2 averages 0..4.
    const std::size_t want_hi = std::min(n, i + radius + 1);
    while (hi < want_hi) sum += in[hi++ * stride];
    const std::size_t want_lo = i > radius ? i - radius : 0;
    while (lo < want_lo) sum -= in[lo++ * stride];
    out[i * stride] = static_cast<float>(sum / static_cast<double>(hi - lo));
  }
}

std::vector<float> unsharp_blur(std::vector<float> plane, std::size_t width, std::size_t height) {
  std::vector<float> rows(plane.size());
  for (int repeat = 0; repeat < 2; ++repeat) {
    for (std::size_t y = 0; y < height; ++y) unsharp_box_line(&plane[y * width], &rows[y * width], width, 1);
    for (std::size_t x = 0; x < width; ++x) unsharp_box_line(&rows[x], &plane[x], height, width);
  }
  return plane;
}

}  // namespace

std::expected<WorkingRgb, std::string> luma_unsharp_mask(const WorkingRgb& image, const FloatGrid& mask, float amount) {
  if (amount <= 0.00001f) return image;
  if (mask.rows != image.height || mask.cols != image.width)
    return std::unexpected(std::string("skin mask 尺寸与图像不一致"));
  const std::size_t pixels = std::size_t{image.width} * image.height;
  if (pixels == 0) return image;
  std::vector<float> luma(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const float* p = &image.data[i * 3];
    // The weights sum to 1, so a grey pixel's luma equals its channel value.
    luma[i] = 0.2880402f * p[0] + 0.7118741f * p[1] + 0.0000857f * p[2];
  }
  const std::vector<float> blurred = unsharp_blur(luma, image.width, image.height);
  WorkingRgb out = image;
  for (std::size_t i = 0; i < pixels; ++i) {
    const float weight = std::min(std::max(mask.values[i], 0.0f), 1.0f);
    const float d = weight * amount * 1.5f * (luma[i] - blurred[i]);
    // Only the lower end is clamped; highlights may pass 1.
    for (std::size_t c = 0; c < 3; ++c) out.data[i * 3 + c] = std::max(out.data[i * 3 + c] + d, 0.0f);
  }
  return out;
}

}  // namespace engine
