// Cutting a covered region of a photo into a layer-sized crop with a transparent margin around it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ogp_psd {

struct LayerCrop {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4, transparent outside the covered pixels
};

struct LayerCropRect {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 1;
  uint32_t height = 1;
  bool operator==(const LayerCropRect&) const = default;
};

// The region grown by the margin below and clipped to the canvas, each side at least 1.
LayerCropRect layer_crop_rect(uint32_t canvas_width, uint32_t canvas_height, uint32_t region_x, uint32_t region_y,
                              uint32_t region_width, uint32_t region_height, bool wide_margin);

// The margin is round(0.5·s) within [80, 360], or round(0.7·s) within [120, 480] when wide, for the
// region's shorter side s; the crop is clipped to the canvas. Covered region pixels (coverage > 0) are
// written fully opaque. `region_rgb` and `coverage` hold every region pixel.
LayerCrop crop_layer_with_margin(uint32_t canvas_width, uint32_t canvas_height, uint32_t region_x, uint32_t region_y,
                                 uint32_t region_width, uint32_t region_height, std::span<const uint8_t> region_rgb,
                                 std::span<const float> coverage, bool wide_margin);

}  // namespace ogp_psd
