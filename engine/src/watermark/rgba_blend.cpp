/*
 * Blends a watermark raster into an RGB photo in place. The overlap of the two is worked out once
 * per axis, so the pixel loops need no bounds tests.
 */
#include "watermark/rgba_blend.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Source 200 over canvas 100 at weight 0.25 gives 50 + 75 = 125.
uint8_t mix(uint8_t source, uint8_t canvas, float weight) {
  const float value = std::round(static_cast<float>(source) * weight + static_cast<float>(canvas) * (1.0f - weight));
  return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

// The raster columns [first, last) that land on the canvas for a raster origin at `origin`.
struct Span {
  uint32_t first = 0;
  uint32_t last = 0;
};

// Works in 64 bits because negating the lowest int32_t would overflow. Origin -10 with a raster of
// 30 on a canvas of 15 gives [10, 25), which lands on canvas pixels 0 to 14; no overlap gives an
// empty span.
Span visible_span(int32_t origin, uint32_t raster_extent, uint32_t canvas_extent) {
  const int64_t first = std::max<int64_t>(0, -int64_t{origin});
  const int64_t last = std::min<int64_t>(raster_extent, int64_t{canvas_extent} - origin);
  if (last <= first) return {};
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

}  // namespace

void blend_rgba_onto_rgb(Rgb8Image& canvas, const RgbaRaster& raster, int32_t x, int32_t y, float opacity) {
  if (raster.empty()) return;
  const Span columns = visible_span(x, raster.width, canvas.width);
  const Span rows = visible_span(y, raster.height, canvas.height);
  for (uint32_t i = rows.first; i < rows.last; ++i) {
    // The sum cannot be negative, as rows.first is at least -y, so the cast to size_t is exact.
    const size_t canvas_row = static_cast<size_t>(int64_t{y} + i) * canvas.width;
    for (uint32_t j = columns.first; j < columns.last; ++j) {
      const uint8_t* source = &raster.pixels[raster.offset(j, i)];
      float weight = static_cast<float>(source[3]) / 255.0f * opacity;
      // Also skips a NaN opacity.
      if (!(weight > 0.0f)) continue;
      weight = std::min(weight, 1.0f);
      // The canvas has three bytes per pixel and the raster four, hence the separate index.
      uint8_t* target = &canvas.pixels[(canvas_row + static_cast<size_t>(int64_t{x} + j)) * 3];
      for (int channel = 0; channel < 3; ++channel) target[channel] = mix(source[channel], target[channel], weight);
    }
  }
}

}  // namespace engine
