#include "ogp_retouch/blur_strokes.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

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

// A rectangle of RGB pixels inside a larger image: pixel (x, y) at origin + y · row_bytes + 3 · x.
struct RegionView {
  const uint8_t* origin;
  size_t row_bytes;
  int64_t width, height;
};

RegionView whole_image_view(const Rgb8Image& image) {
  return {image.pixels.data(), size_t{image.width} * 3, image.width, image.height};
}

// Pixels of a region whose blurred values are wanted: columns x0..x1, rows y0..y1, ends exclusive.
struct BlurWindow {
  int64_t x0, x1, y0, y1;
};

constexpr int64_t kBlurBandRows = 32;

// The window's blurred RGB values exactly as a blur of the whole region gives them: taps beyond the region read
// its edge pixels, each pass is truncated to bytes, and every sum adds w[k] × sample over k in ascending order.
// Only the rows the vertical taps reach are filtered horizontally, along whole window rows so that the sums
// vectorise.
std::vector<uint8_t> blur_window(const RegionView& region, std::span<const float> weights, BlurWindow window) {
  const auto kept = static_cast<int64_t>(weights.size() / 2);
  const int64_t last_column = region.width - 1, last_row = region.height - 1;
  const auto span = static_cast<size_t>(window.x1 - window.x0) * 3;
  const int64_t first_row = std::max<int64_t>(window.y0 - kept, 0);
  const int64_t end_row = std::min<int64_t>(window.y1 + kept, last_row + 1);
  std::vector<uint8_t> horizontal(static_cast<size_t>(end_row - first_row) * span);
  std::vector<uint8_t> padded(span + static_cast<size_t>(2 * kept) * 3);
  std::vector<float> sums(span);
  for (int64_t r = first_row; r < end_row; ++r) {
    const uint8_t* row = region.origin + static_cast<size_t>(r) * region.row_bytes;
    for (int64_t i = 0; i < window.x1 - window.x0 + 2 * kept; ++i) {
      const int64_t column = std::min(std::max<int64_t>(window.x0 - kept + i, 0), last_column);
      std::copy_n(row + column * 3, 3, padded.data() + i * 3);
    }
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (size_t k = 0; k < weights.size(); ++k) {
      const float wk = weights[k];
      const uint8_t* src = padded.data() + k * 3;
      for (size_t j = 0; j < span; ++j) sums[j] += wk * static_cast<float>(src[j]);
    }
    uint8_t* out = horizontal.data() + static_cast<size_t>(r - first_row) * span;
    for (size_t j = 0; j < span; ++j) out[j] = truncated_blur_sample(sums[j]);
  }
  std::vector<uint8_t> blurred(static_cast<size_t>(window.y1 - window.y0) * span);
  for (int64_t y = window.y0; y < window.y1; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (int64_t k = -kept; k <= kept; ++k) {
      const float wk = weights[static_cast<size_t>(k + kept)];
      const int64_t r = std::min(std::max<int64_t>(y + k, 0), last_row);
      const uint8_t* src = horizontal.data() + static_cast<size_t>(r - first_row) * span;
      for (size_t j = 0; j < span; ++j) sums[j] += wk * static_cast<float>(src[j]);
    }
    uint8_t* out = blurred.data() + static_cast<size_t>(y - window.y0) * span;
    for (size_t j = 0; j < span; ++j) out[j] = truncated_blur_sample(sums[j]);
  }
  return blurred;
}

std::vector<float> blur_weights(float sigma, const RegionView& region) {
  if (!(sigma > 0)) return {1.0f};
  const double radius_d = std::ceil(2.0 * static_cast<double>(sigma));
  const int64_t reach = std::max(region.width, region.height);
  const auto radius = static_cast<int64_t>(std::min(radius_d, 0x1p40));
  return folded_gaussian_kernel(sigma, radius, reach);
}

int64_t row_band_count(int64_t first_row, int64_t end_row) {
  return (end_row - first_row + kBlurBandRows - 1) / kBlurBandRows;
}

// Bands of rows on the data-parallel pool, band(index, y0, y1); each band writes only its own rows.
template <class Band>
void for_each_row_band(int64_t first_row, int64_t end_row, Band&& band) {
  tbb::parallel_for(int64_t{0}, row_band_count(first_row, end_row), [&](int64_t b) {
    const int64_t y0 = first_row + b * kBlurBandRows;
    band(b, y0, std::min(y0 + kBlurBandRows, end_row));
  });
}

// The blurred values of the columns x0..x1 that a band's mask covers (none when it covers nothing).
struct BandBlur {
  int64_t x0 = 0, x1 = 0;
  std::vector<uint8_t> values;
};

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
  const Rgb8Image source = copy_rgb8(region);
  const RegionView view = whole_image_view(source);
  const auto weights = blur_weights(sigma, view);
  const size_t line = size_t{region.width} * 3;
  for_each_row_band(0, region.height, [&](int64_t, int64_t y0, int64_t y1) {
    const auto blurred = blur_window(view, weights, {0, region.width, y0, y1});
    std::copy(blurred.begin(), blurred.end(), region.pixels.begin() + static_cast<ptrdiff_t>(y0 * line));
  });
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
  // Every band is blurred from the canvas as it is before any blending, then blended: a blended pixel is
  // written once, so its old value is the unblurred one.
  const size_t region_at = (static_cast<size_t>(top) * canvas.width + static_cast<size_t>(left)) * 3;
  const RegionView region{canvas.pixels.data() + region_at, size_t{canvas.width} * 3, right - left + 1,
                          bottom - top + 1};
  const auto weights = blur_weights(sigma, region);
  const int64_t mask_end = int64_t{mask->top} + mask->height;
  std::vector<BandBlur> bands(static_cast<size_t>(row_band_count(mask->top, mask_end)));
  // Only the columns each band of mask rows covers are blurred: strokes spread over a photo leave most of the
  // union rectangle untouched.
  for_each_row_band(mask->top, mask_end, [&](int64_t b, int64_t y0, int64_t y1) {
    int64_t x0 = int64_t{mask->left} + mask->width, x1 = mask->left;
    for (int64_t y = y0; y < y1; ++y) {
      const float* row = mask->values.data() + static_cast<size_t>(y - mask->top) * mask->width;
      for (int64_t x = 0; x < mask->width; ++x) {
        if (!(clamped_unit(row[x]) > 0)) continue;
        x0 = std::min(x0, mask->left + x);
        x1 = std::max(x1, mask->left + x + 1);
      }
    }
    if (x0 >= x1) return;
    bands[static_cast<size_t>(b)] = {x0, x1, blur_window(region, weights, {x0 - left, x1 - left, y0 - top, y1 - top})};
  });
  for_each_row_band(mask->top, mask_end, [&](int64_t b, int64_t y0, int64_t y1) {
    const BandBlur& band = bands[static_cast<size_t>(b)];
    const auto span = static_cast<size_t>(band.x1 - band.x0) * 3;
    for (int64_t y = y0; y < y1; ++y) {
      for (int64_t x = band.x0; x < band.x1; ++x) {
        const float v = clamped_unit(mask->values[static_cast<size_t>(y - mask->top) * mask->width + (x - mask->left)]);
        if (!(v > 0)) continue;
        const size_t in_band = static_cast<size_t>(y - y0) * span + static_cast<size_t>(x - band.x0) * 3;
        uint8_t* pixel = canvas.pixels.data() + (static_cast<size_t>(y) * canvas.width + static_cast<size_t>(x)) * 3;
        for (int c = 0; c < 3; ++c) {
          const float unblurred = pixel[c];
          float blurred = band.values[in_band + c];
          if (strength < 0.999f) blurred = rounded_blur_channel(strength * blurred + (1 - strength) * unblurred);
          pixel[c] = rounded_blur_channel(v * blurred + (1 - v) * unblurred);
        }
      }
    }
  });
}

}  // namespace engine
