/*
 * Applies the skin kernels to whole images, measures the skin and resizes masks. The measurements
 * build on each other: mask_bbox limits the scan, skin_luma_histogram counts inside that box, and
 * skin_luma_stats takes the median from it and uses it as the brightness threshold for the mean
 * hue. Pixels are looked up by mask coordinates, so image and mask need the same size;
 * skin_mean_hue instead cuts its area to what both hold.
 */
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/grid_parallel.h"
#include "portrait_retouching/color_grading/white_balance.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_pixel_map.h"

namespace engine {
namespace {

constexpr double kDegreesToRadians = 0.017453292;
constexpr double kRadiansToDegrees = 57.29577951308232;

// Unchecked access to interleaved, row-major data; row and col must lie inside the image.
Rgb3f skin_pixel_at(const WorkingRgb& image, std::size_t row, std::size_t col) {
  const float* p = image.data.data() + (row * image.width + col) * 3;
  return {p[0], p[1], p[2]};
}

bool counts_as_skin(float m) { return m > kSkinCountThreshold; }

// Truncates, so 128.9 goes to bin 128. Zero, negative and NaN lumas share bin 0, and anything from
// 255 up goes to bin 255.
std::size_t luma_bin(float luma) {
  if (!(luma > 0.0f)) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(luma), 255);
}

// Circular mean hue of the skin pixels of the box whose luma byte is at least threshold, in row order.
std::optional<float> mean_hue_in_box(const WorkingRgb& image, const FloatGrid& mask, const MaskBox& box,
                                     float threshold) {
  // Hues are summed as unit vectors because they wrap: 350 and 10 average to 0, where a plain mean
  // would give 180. One serial pass keeps the order of additions, and with it the rounding, the
  // same on each run.
  double sines = 0.0;
  double cosines = 0.0;
  uint64_t used = 0;
  for (std::size_t y = box.first_row; y <= box.last_row; ++y) {
    for (std::size_t x = box.first_col; x <= box.last_col; ++x) {
      if (!counts_as_skin(mask.at(y, x))) continue;
      const Rgb3f pixel = skin_pixel_at(image, y, x);
      if (!(skin_luma_byte(pixel) >= threshold)) continue;
      const double angle = skin_rgb_to_hsv(working_pixel_to_srgb_plain(pixel), 1e-6f).h * kDegreesToRadians;
      sines += std::sin(angle);
      cosines += std::cos(angle);
      ++used;
    }
  }
  if (used == 0) return std::nullopt;
  double hue = std::atan2(sines, cosines) * kRadiansToDegrees;
  // atan2 covers −180..180, so the negative half is moved up to 180..360.
  if (hue < 0.0) hue += 360.0;
  return static_cast<float>(hue);
}

}  // namespace

WorkingRgb par_map_working_rgb(const WorkingRgb& image, const FloatGrid& mask, float temperature, float tint) {
  // Without a noticeable shift the input is returned as it is, so no pixel takes rounding from the
  // balance.
  if (std::fabs(temperature) < 1e-5f && std::fabs(tint) < 1e-5f) return image;
  const PreparedWhiteBalance balance = prepare_white_balance(temperature, tint);
  return map_working_pixels(image, [&](Rgb3f pixel, std::size_t i) {
    return masked_white_balance_kernel(pixel, mask.values[i], balance);
  });
}

// Finds the inclusive box of the skin pixels in two steps: each row records its first and last hit
// in its own slot, so rows can run in parallel without a lock, then a serial pass joins the slots.
// No skin gives nullopt.
std::optional<MaskBox> mask_bbox(const FloatGrid& mask) {
  struct RowSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    bool any = false;
  };
  std::vector<RowSpan> spans(mask.rows);
  grid_for_each_row(mask.rows, [&](std::size_t y) {
    const float* row = mask.row(y);
    for (std::size_t x = 0; x < mask.cols; ++x) {
      if (!counts_as_skin(row[x])) continue;
      if (!spans[y].any) spans[y].first = x;
      spans[y].last = x;
      spans[y].any = true;
    }
  });
  std::optional<MaskBox> box;
  for (std::size_t y = 0; y < spans.size(); ++y) {
    if (!spans[y].any) continue;
    if (!box) {
      box = MaskBox{y, y, spans[y].first, spans[y].last};
      continue;
    }
    // Rows come in ascending order, so the latest row with a hit is the last one, while the
    // columns need a real minimum and maximum.
    box->last_row = y;
    box->first_col = std::min(box->first_col, spans[y].first);
    box->last_col = std::max(box->last_col, spans[y].last);
  }
  return box;
}

std::optional<SkinLumaHistogram> skin_luma_histogram(const WorkingRgb& image, const FloatGrid& mask) {
  const std::optional<MaskBox> box = mask_bbox(mask);
  if (!box) return std::nullopt;
  SkinLumaHistogram histogram;
  for (std::size_t y = box->first_row; y <= box->last_row; ++y) {
    for (std::size_t x = box->first_col; x <= box->last_col; ++x) {
      if (!counts_as_skin(mask.at(y, x))) continue;
      ++histogram.bins[luma_bin(skin_luma_byte(skin_pixel_at(image, y, x)))];
      ++histogram.count;
    }
  }
  return histogram;
}

// Returns the first bin at which the running count reaches half. With 40 pixels in bin 90 and 60
// in bin 120, half is 50 and the result is 120. An empty histogram gives 0.
uint32_t skin_luma_median(const SkinLumaHistogram& histogram) {
  const uint64_t half = histogram.count / 2;
  uint64_t running = 0;
  for (uint32_t bin = 0; bin < histogram.bins.size(); ++bin) {
    running += histogram.bins[bin];
    if (running >= half) return bin;
  }
  return 255;
}

// Note the argument order, columns before rows. The area starts at the top-left corner.
std::optional<float> skin_mean_hue(const WorkingRgb& image, const FloatGrid& mask, std::size_t cols, std::size_t rows,
                                   float threshold) {
  rows = std::min({rows, mask.rows, std::size_t{image.height}});
  cols = std::min({cols, mask.cols, std::size_t{image.width}});
  // Needed before the box is built, since its inclusive ends subtract 1 and would wrap at 0.
  if (rows == 0 || cols == 0) return std::nullopt;
  return mean_hue_in_box(image, mask, MaskBox{0, rows - 1, 0, cols - 1}, threshold);
}

std::optional<SkinLumaStats> skin_luma_stats(const WorkingRgb& image, const FloatGrid& mask) {
  const std::optional<SkinLumaHistogram> histogram = skin_luma_histogram(image, mask);
  // At least 100 skin pixels are required, so a few stray ones give no statistics.
  if (!histogram || histogram->count <= 99) return std::nullopt;
  const auto median = static_cast<float>(skin_luma_median(*histogram));
  // The second mask_bbox call can be dereferenced because a histogram exists only when a box was
  // found. Using the median as threshold leaves the darker skin out of the hue.
  const float hue = mean_hue_in_box(image, mask, *mask_bbox(mask), median).value_or(0.0f);
  return SkinLumaStats{median, hue, histogram->count};
}

FloatGrid resize_mask_bilinear(const FloatGrid& mask, std::size_t rows, std::size_t cols) {
  if (mask.rows == rows && mask.cols == cols) return mask;
  // Must precede the sampling, where mask.rows - 1 would wrap for an empty mask.
  if (mask.empty()) return FloatGrid(rows, cols);
  const float sx = static_cast<float>(mask.cols) / static_cast<float>(cols);
  const float sy = static_cast<float>(mask.rows) / static_cast<float>(rows);
  FloatGrid out(rows, cols);
  grid_for_each_row(rows, [&](std::size_t r) {
    // Aligns pixel centres rather than corners: halving 4 rows to 2 puts output row 0 at v = 0.5,
    // midway between source rows 0 and 1.
    const float v = (static_cast<float>(r) + 0.5f) * sy - 0.5f;
    // Floored at 0 before the cast, because v is negative at the top edge when enlarging and a
    // negative float has no valid unsigned value.
    const auto y0 = static_cast<std::size_t>(std::max(std::floor(v), 0.0f));
    const std::size_t y1 = std::min(y0 + 1, mask.rows - 1);
    const float fy = v - static_cast<float>(y0);
    for (std::size_t c = 0; c < cols; ++c) {
      const float u = (static_cast<float>(c) + 0.5f) * sx - 0.5f;
      const auto x0 = static_cast<std::size_t>(std::max(std::floor(u), 0.0f));
      const std::size_t x1 = std::min(x0 + 1, mask.cols - 1);
      const float fx = u - static_cast<float>(x0);
      const float top = mask.at(y0, x0) + (mask.at(y0, x1) - mask.at(y0, x0)) * fx;
      const float bottom = mask.at(y1, x0) + (mask.at(y1, x1) - mask.at(y1, x0)) * fx;
      const float value = top + (bottom - top) * fy;
      // The fraction is negative at the leading edges when enlarging, so the result can leave the
      // range of its neighbours; this brings it back to 0..1, with NaN as 0.
      out.at(r, c) = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    }
  });
  return out;
}

// Picks single source cells instead of averaging, so the output holds only values present in the
// input. A 4096 × 2048 mask becomes 1024 × 512, and output row 10 reads source row 40.
FloatGrid mask_downscale_1024(const FloatGrid& mask) {
  const std::size_t longest = std::max(mask.rows, mask.cols);
  if (longest <= 1024) return mask;
  const float s = 1024.0f / static_cast<float>(longest);
  auto scaled = [s](std::size_t side) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::round(static_cast<float>(side) * s)));
  };
  FloatGrid out(scaled(mask.rows), scaled(mask.cols));
  const float sx = static_cast<float>(mask.cols) / static_cast<float>(out.cols);
  const float sy = static_cast<float>(mask.rows) / static_cast<float>(out.rows);
  grid_for_each_row(out.rows, [&](std::size_t y) {
    // The minimum keeps the index inside the mask if the float product rounds up to its size.
    const std::size_t src_y = std::min(mask.rows - 1, static_cast<std::size_t>(std::floor(static_cast<float>(y) * sy)));
    for (std::size_t x = 0; x < out.cols; ++x) {
      const std::size_t src_x = std::min(mask.cols - 1, static_cast<std::size_t>(std::floor(static_cast<float>(x) * sx)));
      out.at(y, x) = mask.at(src_y, src_x);
    }
  });
  return out;
}

}  // namespace engine
