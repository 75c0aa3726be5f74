/*
 * Brightens skin in two passes over the image, each a per-pixel kernel. The mask is smoothed once
 * and drives both the lift and the highlight map. That map is computed from the lifted image,
 * blurred at reduced size, and then weights the sheen pass, so the order of the steps matters.
 */
#include "portrait_retouching/skin_adjustment/skin_brightness.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "image/grid_parallel.h"
#include "image/mask_utils.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"
#include "portrait_retouching/skin_adjustment/skin_pixel_map.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr float kHighlightBlurLongSide = 800.0f;
// Counted in cells of the reduced map: on a 4000-pixel side one cell covers 5 image pixels.
constexpr std::size_t kHighlightBlurSize = 7;

}  // namespace

// Takes width first but returns rows first: 4000 × 3000 gives {600, 800}. Smaller images are not
// enlarged, and a very thin side keeps at least one cell.
std::pair<std::size_t, std::size_t> highlight_blur_size(std::size_t width, std::size_t height) {
  const std::size_t longest = std::max(width, height);
  if (static_cast<float>(longest) <= kHighlightBlurLongSide) return {height, width};
  const float s = kHighlightBlurLongSide / static_cast<float>(longest);
  auto scaled = [s](std::size_t side) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::round(static_cast<float>(side) * s)));
  };
  return {scaled(height), scaled(width)};
}

FloatGrid blurred_highlight_map(const WorkingRgb& brightened, const FloatGrid& smoothed_mask) {
  const FloatGrid map = map_working_pixels_to_grid(
      brightened, [&](Rgb3f pixel, std::size_t i) { return skin_row_kernel_b(pixel, smoothed_mask.values[i]); });
  const auto [rows, cols] = highlight_blur_size(brightened.width, brightened.height);
  const FloatGrid blurred = box_blur_mask(resize_mask_bilinear(map, rows, cols), kHighlightBlurSize);
  return resize_mask_bilinear(blurred, brightened.height, brightened.width);
}

WorkingRgb brighten_skin(const WorkingRgb& image, FloatGrid mask, float degree) {
  log_info(kRetouchLogModule, "=== 肤色明暗 WorkingRgb ===");
  log_info(kRetouchLogModule, "尺寸 {}×{}, 强度 {}", image.width, image.height, degree);
  constexpr std::size_t kSmoothRun = 16384;
  // The mask is a by-value copy, so it can be smoothed in place; this must finish before the
  // kernels below read it.
  grid_for_each_row_run(mask.values.size(), kSmoothRun, [&](std::size_t first, std::size_t last) {
    for (float& m : std::span(mask.values).subspan(first, last - first)) m = skin_smoothstep(m);
  });
  const WorkingRgb lifted = map_working_pixels(
      image, [&](Rgb3f pixel, std::size_t i) { return skin_brighten_kernel(pixel, mask.values[i], degree); });
  const FloatGrid highlight = blurred_highlight_map(lifted, mask);
  // Degree 0.5 gives 0.075; from degree 1 upwards the sheen stays at 0.15.
  const float sheen = std::min(0.15f * degree, 0.15f);
  return map_working_pixels(
      lifted, [&](Rgb3f pixel, std::size_t i) { return skin_sheen_lift_kernel(pixel, highlight.values[i], sheen); });
}

}  // namespace engine
