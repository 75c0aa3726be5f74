#include "ogp_retouch/blur_strokes.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "image/rounded_sample.h"
#include "ogp_retouch/blur_window.h"
#include "ogp_retouch/path_mask.h"
#include "ogp_retouch/stroke_paint.h"

namespace engine {
namespace {

constexpr float kMaxBlurStrokeSigma = 100000.0f;
constexpr int64_t kBlurBandRows = 32;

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

// Each blur stroke's own mask and opacity, and the rectangle around all of them (right and bottom inclusive).
struct BlurStrokeMasks {
  std::vector<std::pair<PathMask, float>> masks;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  float mean_opacity = 0;
};

std::optional<BlurStrokeMasks> blur_stroke_masks(int32_t canvas_width, int32_t canvas_height,
                                                 std::span<const bridge::OgpCloneStampStroke> blur_strokes) {
  std::vector<std::optional<PathMask>> built(blur_strokes.size());
  tbb::parallel_for(size_t{0}, blur_strokes.size(), [&](size_t i) {
    const auto& stroke = blur_strokes[i];
    const auto points = resampled_stroke_points(stroke);
    if (points.empty()) return;
    built[i] = build_path_mask(canvas_width, canvas_height, points, effective_brush_radius(stroke), stroke.hardness);
  });
  BlurStrokeMasks out;
  float opacity_sum = 0;
  for (size_t i = 0; i < built.size(); ++i) {
    if (!built[i]) continue;
    const float o = clamped_unit(blur_strokes[i].opacity);
    opacity_sum += o;
    out.masks.emplace_back(std::move(*built[i]), o);
  }
  if (out.masks.empty()) return std::nullopt;
  const PathMask& first = out.masks.front().first;
  out.left = out.right = first.left;
  out.top = out.bottom = first.top;
  for (const auto& [mask, o] : out.masks) {
    out.left = std::min(out.left, mask.left);
    out.top = std::min(out.top, mask.top);
    out.right = std::max(out.right, mask.left + mask.width - 1);
    out.bottom = std::max(out.bottom, mask.top + mask.height - 1);
  }
  out.mean_opacity = opacity_sum / static_cast<float>(out.masks.size());
  return out;
}

// Columns a..b (end exclusive) of a band where stroke masks lie side by side or overlap, with their merged
// coverage; x0..x1 is the part of it that any coverage reaches.
struct BlurSegment {
  int64_t a = 0, b = 0;
  int64_t x0 = 0, x1 = 0;
  std::vector<float> coverage;
  std::vector<uint8_t> blurred;

  float at(int64_t x, int64_t row_in_band) const {
    return coverage[static_cast<size_t>(row_in_band * (b - a) + (x - a))];
  }
};

bool mask_meets_rows(const PathMask& mask, int64_t y0, int64_t y1) {
  return mask.top < y1 && int64_t{mask.top} + mask.height > y0;
}

// The column runs of the masks that reach rows y0..y1: overlapping column spans merged.
std::vector<std::pair<int64_t, int64_t>> band_column_runs(const BlurStrokeMasks& strokes, int64_t y0, int64_t y1) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const auto& [mask, o] : strokes.masks) {
    if (mask_meets_rows(mask, y0, y1)) spans.emplace_back(mask.left, int64_t{mask.left} + mask.width);
  }
  std::ranges::sort(spans);
  std::vector<std::pair<int64_t, int64_t>> runs;
  for (const auto& span : spans) {
    if (!runs.empty() && span.first < runs.back().second) {
      runs.back().second = std::max(runs.back().second, span.second);
    } else {
      runs.push_back(span);
    }
  }
  return runs;
}

// The coverage of rows y0..y1 over one column run: every reaching mask's value × its opacity, merged by maximum.
BlurSegment band_segment(const BlurStrokeMasks& strokes, int64_t y0, int64_t y1, std::pair<int64_t, int64_t> run) {
  BlurSegment segment{run.first, run.second, 0, 0, {}, {}};
  const int64_t width = run.second - run.first;
  segment.coverage.assign(static_cast<size_t>((y1 - y0) * width), 0.0f);
  for (const auto& [mask, o] : strokes.masks) {
    if (!mask_meets_rows(mask, y0, y1) || mask.left < run.first || mask.left >= run.second) continue;
    const int64_t top = std::max<int64_t>(y0, mask.top);
    const int64_t bottom = std::min<int64_t>(y1, int64_t{mask.top} + mask.height);
    for (int64_t y = top; y < bottom; ++y) {
      const float* values = mask.values.data() + static_cast<size_t>(y - mask.top) * mask.width;
      float* row = segment.coverage.data() + static_cast<size_t>((y - y0) * width + (mask.left - run.first));
      for (int32_t x = 0; x < mask.width; ++x) row[x] = std::max(row[x], values[x] * o);
    }
  }
  segment.x0 = run.second;
  segment.x1 = run.first;
  for (int64_t r = 0; r < y1 - y0; ++r) {
    for (int64_t x = run.first; x < run.second; ++x) {
      if (!(clamped_unit(segment.at(x, r)) > 0)) continue;
      segment.x0 = std::min(segment.x0, x);
      segment.x1 = std::max(segment.x1, x + 1);
    }
  }
  return segment;
}

}  // namespace

std::optional<BlurMask> build_blur_mask(int32_t canvas_width, int32_t canvas_height,
                                        std::span<const bridge::OgpCloneStampStroke> blur_strokes) {
  const auto strokes = blur_stroke_masks(canvas_width, canvas_height, blur_strokes);
  if (!strokes) return std::nullopt;
  BlurMask blur{strokes->left, strokes->top, strokes->right - strokes->left + 1, strokes->bottom - strokes->top + 1,
                {}, strokes->mean_opacity};
  blur.values.assign(static_cast<size_t>(blur.width) * blur.height, 0.0f);
  for (const auto& [mask, o] : strokes->masks) {
    for (int32_t y = mask.top; y < mask.top + mask.height; ++y) {
      for (int32_t x = mask.left; x < mask.left + mask.width; ++x) {
        float& v = blur.values[static_cast<size_t>(y - blur.top) * blur.width + (x - blur.left)];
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
  const auto strokes = blur_stroke_masks(static_cast<int32_t>(canvas.width), static_cast<int32_t>(canvas.height),
                                         blur_strokes);
  if (!strokes) return;
  const float strength = clamped_unit(strokes->mean_opacity);
  const float sigma = blur_stroke_sigma(strength, scale);
  const double pad_d = std::max(3.0 * std::ceil(static_cast<double>(sigma)), 3.0);
  const auto pad = static_cast<int64_t>(std::min(pad_d, 0x1p40));
  const int64_t left = std::max<int64_t>(0, strokes->left - pad);
  const int64_t top = std::max<int64_t>(0, strokes->top - pad);
  const int64_t right = std::min<int64_t>(canvas.width - 1, int64_t{strokes->right} + pad);
  const int64_t bottom = std::min<int64_t>(canvas.height - 1, int64_t{strokes->bottom} + pad);
  if (right < left || bottom < top) return;
  // Every band is blurred from the canvas as it is before any blending, then blended: a blended pixel is
  // written once, so its old value is the unblurred one.
  const size_t region_at = (static_cast<size_t>(top) * canvas.width + static_cast<size_t>(left)) * 3;
  const RegionView region{canvas.pixels.data() + region_at, size_t{canvas.width} * 3, right - left + 1,
                          bottom - top + 1};
  const auto weights = blur_weights(sigma, region);
  const int64_t first_row = strokes->top, end_row = int64_t{strokes->bottom} + 1;
  std::vector<std::vector<BlurSegment>> bands(static_cast<size_t>(row_band_count(first_row, end_row)));
  // Only the columns the strokes of a band cover are held and blurred: strokes spread over a photo leave most
  // of the rectangle around them untouched.
  for_each_row_band(first_row, end_row, [&](int64_t b, int64_t y0, int64_t y1) {
    for (const auto& run : band_column_runs(*strokes, y0, y1)) {
      BlurSegment segment = band_segment(*strokes, y0, y1, run);
      if (segment.x0 >= segment.x1) continue;
      segment.blurred = blur_window(region, weights, {segment.x0 - left, segment.x1 - left, y0 - top, y1 - top});
      bands[static_cast<size_t>(b)].push_back(std::move(segment));
    }
  });
  for_each_row_band(first_row, end_row, [&](int64_t b, int64_t y0, int64_t y1) {
    for (const BlurSegment& segment : bands[static_cast<size_t>(b)]) {
      const auto span = static_cast<size_t>(segment.x1 - segment.x0) * 3;
      for (int64_t y = y0; y < y1; ++y) {
        uint8_t* line = canvas.pixels.data() + static_cast<size_t>(y) * canvas.width * 3;
        for (int64_t x = segment.x0; x < segment.x1; ++x) {
          const float v = clamped_unit(segment.at(x, y - y0));
          if (!(v > 0)) continue;
          const uint8_t* blurred = segment.blurred.data() + static_cast<size_t>(y - y0) * span +
                                   static_cast<size_t>(x - segment.x0) * 3;
          uint8_t* pixel = line + static_cast<size_t>(x) * 3;
          for (int c = 0; c < 3; ++c) {
            const float unblurred = pixel[c];
            float mixed = blurred[c];
            if (strength < 0.999f) mixed = rounded_byte(strength * mixed + (1 - strength) * unblurred);
            pixel[c] = rounded_byte(v * mixed + (1 - v) * unblurred);
          }
        }
      }
    }
  });
}

}  // namespace engine
