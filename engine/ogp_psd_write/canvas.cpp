/*
 * Copies the covered pixels of a region into an RGBA buffer that is wider than the region by a
 * margin and transparent elsewhere. The placement comes from layer_crop_rect alone, so a caller
 * can learn the rectangle without supplying pixels and get the same one the crop will have.
 */
#include "ogp_psd_write/canvas.h"

#include <algorithm>
#include <cmath>

namespace ogp_psd {
namespace {

// The clamp takes over for small and large regions: 100 × 400 gives 50, raised to 80, or 70,
// raised to 120 when wide. A zero side counts as 1 and so ends at the lower bound.
int64_t crop_margin(uint32_t region_width, uint32_t region_height, bool wide_margin) {
  const uint32_t shorter = std::min(region_width, region_height);
  const double s = shorter == 0 ? 1.0 : static_cast<double>(shorter);
  const double margin = wide_margin ? std::clamp(std::round(0.7 * s), 120.0, 480.0)
                                    : std::clamp(std::round(0.5 * s), 80.0, 360.0);
  return static_cast<int64_t>(margin);
}

}  // namespace

LayerCropRect layer_crop_rect(uint32_t canvas_width, uint32_t canvas_height, uint32_t region_x, uint32_t region_y,
                              uint32_t region_width, uint32_t region_height, bool wide_margin) {
  const int64_t m = crop_margin(region_width, region_height, wide_margin);
  // Signed 64-bit arithmetic keeps the subtraction from wrapping: a 200 × 200 region at x 50 has
  // margin 100, so left is −50, clipped to 0, and right is 350.
  const int64_t left = std::max<int64_t>(0, int64_t{region_x} - m);
  const int64_t top = std::max<int64_t>(0, int64_t{region_y} - m);
  const int64_t right = std::min<int64_t>(canvas_width, int64_t{region_x} + region_width + m);
  const int64_t bottom = std::min<int64_t>(canvas_height, int64_t{region_y} + region_height + m);
  // A region lying beyond the canvas can put right at or before left; the side then becomes 1
  // instead of wrapping to a huge unsigned value.
  return LayerCropRect{static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                       static_cast<uint32_t>(std::max<int64_t>(right - left, 1)),
                       static_cast<uint32_t>(std::max<int64_t>(bottom - top, 1))};
}

LayerCrop crop_layer_with_margin(uint32_t canvas_width, uint32_t canvas_height, uint32_t region_x, uint32_t region_y,
                                 uint32_t region_width, uint32_t region_height, std::span<const uint8_t> region_rgb,
                                 std::span<const float> coverage, bool wide_margin) {
  const LayerCropRect rect =
      layer_crop_rect(canvas_width, canvas_height, region_x, region_y, region_width, region_height, wide_margin);
  const int64_t left = rect.left;
  const int64_t top = rect.top;
  LayerCrop crop;
  crop.left = rect.left;
  crop.top = rect.top;
  crop.width = rect.width;
  crop.height = rect.height;
  crop.rgba.assign(size_t{crop.width} * crop.height * 4, 0);
  // The crop still has its size here, fully transparent; neither input span is read.
  if (region_width == 0 || region_height == 0) return crop;
  for (uint32_t i = 0; i < region_height; ++i) {
    const int64_t row = int64_t{region_y} - top + i;
    if (row < 0 || row >= crop.height) continue;
    for (uint32_t k = 0; k < region_width; ++k) {
      const size_t l = size_t{i} * region_width + k;
      const int64_t column = int64_t{region_x} - left + k;
      // The negated test also skips a NaN coverage, which `coverage <= 0` would let through.
      if (!(coverage[l] > 0) || column < 0 || column >= crop.width) continue;
      uint8_t* out = crop.rgba.data() + (static_cast<size_t>(row) * crop.width + static_cast<size_t>(column)) * 4;
      std::copy_n(region_rgb.data() + l * 3, 3, out);
      out[3] = 255;
    }
  }
  return crop;
}

}  // namespace ogp_psd
