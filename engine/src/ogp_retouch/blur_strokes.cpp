#include "ogp_retouch/blur_strokes.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "image/image_crop.h"
#include "ogp_retouch/path_mask.h"
#include "ogp_retouch/stroke_paint.h"

namespace engine {
namespace {

constexpr float kMaxBlurStrokeSigma = 100000.0f;

// Normalised weights for offsets −radius … radius. Taps farther than `reach` read an edge pixel wherever
// they land, so they are folded into the outermost kept taps: the same sums with a kernel bounded in size.
std::vector<float> folded_gaussian_kernel(float sigma, int64_t radius, int64_t reach) {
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
    const float w = std::exp(-static_cast<float>(k) * static_cast<float>(k) / two_sigma_sq);
    if (w == 0) break;
    tail += w;
  }
  weights.front() += static_cast<float>(tail);
  weights.back() += static_cast<float>(tail);
  total += 2 * static_cast<float>(tail);
  for (auto& w : weights) w /= total;
  return weights;
}

uint8_t truncated_blur_sample(float sum) { return static_cast<uint8_t>(std::min(std::max(sum, 0.0f), 255.0f)); }

// Each output sample adds w[k] × input over k in ascending order from 0, exactly as a per-pixel loop would, but
// along whole rows so that the sums vectorise; rows run on the data-parallel pool.
void blur_rows_horizontal(Rgb8Image& image, std::span<const float> weights) {
  const size_t kept = weights.size() / 2, w = image.width;
  tbb::parallel_for(tbb::blocked_range<size_t>(0, image.height), [&](const tbb::blocked_range<size_t>& rows) {
    std::vector<uint8_t> padded((w + 2 * kept) * 3);
    std::vector<float> sums(w * 3);
    for (size_t y = rows.begin(); y != rows.end(); ++y) {
      uint8_t* row = image.pixels.data() + y * w * 3;
      for (size_t i = 0; i < kept; ++i) {
        std::copy_n(row, 3, padded.data() + i * 3);
        std::copy_n(row + (w - 1) * 3, 3, padded.data() + (kept + w + i) * 3);
      }
      std::copy_n(row, w * 3, padded.data() + kept * 3);
      std::fill(sums.begin(), sums.end(), 0.0f);
      for (size_t k = 0; k < weights.size(); ++k) {
        const float wk = weights[k];
        const uint8_t* src = padded.data() + k * 3;
        for (size_t j = 0; j < w * 3; ++j) sums[j] += wk * static_cast<float>(src[j]);
      }
      for (size_t j = 0; j < w * 3; ++j) row[j] = truncated_blur_sample(sums[j]);
    }
  });
}

// The vertical pass reads a copy of the rows so that every output row sums the same inputs.
void blur_rows_vertical(Rgb8Image& image, std::span<const float> weights) {
  const auto kept = static_cast<int64_t>(weights.size() / 2);
  const size_t line = size_t{image.width} * 3;
  const auto last = static_cast<int64_t>(image.height) - 1;
  const std::vector<uint8_t> source = image.pixels;
  tbb::parallel_for(tbb::blocked_range<int64_t>(0, last + 1), [&](const tbb::blocked_range<int64_t>& rows) {
    std::vector<float> sums(line);
    for (int64_t y = rows.begin(); y != rows.end(); ++y) {
      std::fill(sums.begin(), sums.end(), 0.0f);
      for (int64_t k = -kept; k <= kept; ++k) {
        const float wk = weights[static_cast<size_t>(k + kept)];
        const uint8_t* src = source.data() + static_cast<size_t>(std::min(std::max<int64_t>(y + k, 0), last)) * line;
        for (size_t j = 0; j < line; ++j) sums[j] += wk * static_cast<float>(src[j]);
      }
      uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * line;
      for (size_t j = 0; j < line; ++j) out[j] = truncated_blur_sample(sums[j]);
    }
  });
}

uint8_t rounded_blur_channel(float v) { return static_cast<uint8_t>(std::min(std::max(std::round(v), 0.0f), 255.0f)); }

}  // namespace

std::optional<BlurMask> build_blur_mask(int32_t canvas_width, int32_t canvas_height,
                                        std::span<const bridge::OgpCloneStampStroke> blur_strokes) {
  std::vector<std::pair<PathMask, float>> kept;
  float opacity_sum = 0;
  for (const auto& stroke : blur_strokes) {
    const auto points = resampled_stroke_points(stroke);
    if (points.empty()) continue;
    auto mask = build_path_mask(canvas_width, canvas_height, points, effective_brush_radius(stroke), stroke.hardness);
    if (!mask) continue;
    const float o = clamped_unit(stroke.opacity);
    opacity_sum += o;
    kept.emplace_back(std::move(*mask), o);
  }
  if (kept.empty()) return std::nullopt;
  int32_t left = kept.front().first.left, top = kept.front().first.top, right = left, bottom = top;
  for (const auto& [mask, o] : kept) {
    left = std::min(left, mask.left);
    top = std::min(top, mask.top);
    right = std::max(right, mask.left + mask.width - 1);
    bottom = std::max(bottom, mask.top + mask.height - 1);
  }
  BlurMask blur{left, top, right - left + 1, bottom - top + 1, {}, opacity_sum / static_cast<float>(kept.size())};
  blur.values.assign(static_cast<size_t>(blur.width) * blur.height, 0.0f);
  for (const auto& [mask, o] : kept) {
    for (int32_t y = mask.top; y < mask.top + mask.height; ++y) {
      for (int32_t x = mask.left; x < mask.left + mask.width; ++x) {
        float& v = blur.values[static_cast<size_t>(y - top) * blur.width + (x - left)];
        v = std::max(v, mask.at(x, y) * o);
      }
    }
  }
  return blur;
}

float blur_stroke_sigma(float mean_opacity, float scale) {
  const float base = std::min(std::max(1.1f * mean_opacity + 0.65f, 0.5f), 2.2f);
  const float sigma = base * std::max(scale, 0.0f);
  // A scale that is not a number blurs nothing; an absurd one is bounded so the kernel stays finite.
  if (!(sigma > 0)) return 0;
  return std::min(sigma, kMaxBlurStrokeSigma);
}

void gaussian_blur_rgb8_truncating(Rgb8Image& region, float sigma) {
  if (region.width == 0 || region.height == 0 || !(sigma > 0)) return;
  const double radius_d = std::ceil(2.0 * static_cast<double>(sigma));
  const int64_t reach = std::max(region.width, region.height);
  const auto radius = static_cast<int64_t>(std::min(radius_d, 0x1p40));
  const auto weights = folded_gaussian_kernel(sigma, radius, reach);
  blur_rows_horizontal(region, weights);
  blur_rows_vertical(region, weights);
}

void apply_blur_strokes(Rgb8Image& canvas, std::span<const bridge::OgpCloneStampStroke> blur_strokes, float scale) {
  const auto mask = build_blur_mask(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height),
                                    blur_strokes);
  if (!mask) return;
  const float strength = clamped_unit(mask->mean_opacity);
  const float sigma = blur_stroke_sigma(strength, scale);
  const double pad_d = std::max(3.0 * std::ceil(static_cast<double>(sigma)), 3.0);
  const auto pad = static_cast<int64_t>(std::min(pad_d, 0x1p40));
  const int64_t left = std::max<int64_t>(0, mask->left - pad);
  const int64_t top = std::max<int64_t>(0, mask->top - pad);
  const int64_t right = std::min<int64_t>(canvas.width - 1, int64_t{mask->left} + mask->width - 1 + pad);
  const int64_t bottom = std::min<int64_t>(canvas.height - 1, int64_t{mask->top} + mask->height - 1 + pad);
  if (right < left || bottom < top) return;
  const Rgb8Image unblurred = crop_rgb8(canvas, static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                                        static_cast<uint32_t>(right - left + 1), static_cast<uint32_t>(bottom - top + 1));
  Rgb8Image blurred = unblurred;
  gaussian_blur_rgb8_truncating(blurred, sigma);
  for (int32_t y = mask->top; y < mask->top + mask->height; ++y) {
    for (int32_t x = mask->left; x < mask->left + mask->width; ++x) {
      const float v = clamped_unit(mask->values[static_cast<size_t>(y - mask->top) * mask->width + (x - mask->left)]);
      if (!(v > 0)) continue;
      const size_t at = (static_cast<size_t>(y - top) * blurred.width + static_cast<size_t>(x - left)) * 3;
      uint8_t* pixel = canvas.pixels.data() + (static_cast<size_t>(y) * canvas.width + x) * 3;
      for (int c = 0; c < 3; ++c) {
        float b = blurred.pixels[at + c];
        if (strength < 0.999f) {
          b = rounded_blur_channel(strength * b + (1 - strength) * static_cast<float>(unblurred.pixels[at + c]));
        }
        pixel[c] = rounded_blur_channel(v * b + (1 - v) * static_cast<float>(pixel[c]));
      }
    }
  }
}

}  // namespace engine
