#include "ogp_retouch/blur_strokes.h"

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

// One pass along lines of `count` samples `stride` bytes apart; `line_step` from one line to the next.
void blur_lines(std::vector<uint8_t>& pixels, size_t lines, size_t line_step, size_t count, size_t stride,
                std::span<const float> weights) {
  const auto kept = static_cast<int64_t>(weights.size() / 2);
  std::vector<uint8_t> line(count * 3);
  for (size_t l = 0; l < lines; ++l) {
    uint8_t* base = pixels.data() + l * line_step;
    for (size_t i = 0; i < count; ++i) std::copy_n(base + i * stride, 3, line.data() + i * 3);
    for (size_t i = 0; i < count; ++i) {
      float sum[3] = {0, 0, 0};
      for (int64_t k = -kept; k <= kept; ++k) {
        const int64_t at = std::min(std::max<int64_t>(static_cast<int64_t>(i) + k, 0), static_cast<int64_t>(count) - 1);
        const float w = weights[static_cast<size_t>(k + kept)];
        for (int c = 0; c < 3; ++c) sum[c] += w * static_cast<float>(line[static_cast<size_t>(at) * 3 + c]);
      }
      for (int c = 0; c < 3; ++c) base[i * stride + c] = static_cast<uint8_t>(std::min(std::max(sum[c], 0.0f), 255.0f));
    }
  }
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
  const size_t w = region.width, h = region.height;
  blur_lines(region.pixels, h, w * 3, w, 3, weights);
  blur_lines(region.pixels, w, 3, h, w * 3, weights);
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
