/*
 * Turns a raster about its centre into a new raster sized to the turned corners. The corners are
 * turned forward to find the bounds; the pixels are then filled by going backward from each target
 * position to a source position. Going backward gives every target pixel at most one source and
 * leaves no holes between copied pixels.
 */
#include "watermark/rgba_rotate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// Source points this close to the far edge count as outside, so that the floor stays in the raster.
constexpr float kEdgeGuard = 0.001f;

struct Bounds {
  float min_x;
  float min_y;
  float max_x;
  float max_y;
};

// Box of the four corner pixel positions turned by (c, s) about the centre.
Bounds turned_corner_bounds(const RgbaRaster& raster, float c, float s, float centre_x, float centre_y) {
  const float last_x = static_cast<float>(raster.width) - 1.0f;
  const float last_y = static_cast<float>(raster.height) - 1.0f;
  const std::array<std::array<float, 2>, 4> corners{{{0.0f, 0.0f}, {last_x, 0.0f}, {0.0f, last_y}, {last_x, last_y}}};
  // Starting from opposite infinities makes the first corner set all four limits.
  Bounds bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& [x, y] : corners) {
    const float dx = x - centre_x;
    const float dy = y - centre_y;
    const float turned_x = c * dx - s * dy + centre_x;
    const float turned_y = s * dx + c * dy + centre_y;
    bounds = {std::min(bounds.min_x, turned_x), std::min(bounds.min_y, turned_y), std::max(bounds.max_x, turned_x),
              std::max(bounds.max_y, turned_y)};
  }
  return bounds;
}

// A span of 0, as for a one-pixel raster, still gives one pixel.
uint32_t extent(float low, float high) { return std::max(1u, saturate_u32(std::ceil(high - low))); }

}  // namespace

RgbaRaster rotate_rgba(const RgbaRaster& raster, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float centre_x = static_cast<float>(raster.width) / 2.0f;
  const float centre_y = static_cast<float>(raster.height) / 2.0f;
  const Bounds bounds = turned_corner_bounds(raster, c, s, centre_x, centre_y);
  // Starts transparent, so target pixels with no source behind them let the photo show through.
  RgbaRaster out = transparent_raster(extent(bounds.min_x, bounds.max_x), extent(bounds.min_y, bounds.max_y));
  const float limit_x = static_cast<float>(raster.width) - kEdgeGuard;
  const float limit_y = static_cast<float>(raster.height) - kEdgeGuard;
  for (uint32_t i = 0; i < out.height; ++i) {
    // Adding the minimum shifts output index 0 to the edge of the turned box, which may lie at
    // negative coordinates.
    const float dy = static_cast<float>(i) + bounds.min_y - centre_y;
    for (uint32_t j = 0; j < out.width; ++j) {
      const float dx = static_cast<float>(j) + bounds.min_x - centre_x;
      // The inverse turn: from the target pixel back into the source.
      const float source_x = c * dx + s * dy + centre_x;
      const float source_y = -s * dx + c * dy + centre_y;
      // Written as a negated test so that NaN coordinates are skipped too. Points that pass are
      // not negative, so the casts below round down to a valid column and row.
      if (!(source_x >= 0.0f && source_x < limit_x && source_y >= 0.0f && source_y < limit_y)) continue;
      const auto column = static_cast<uint32_t>(source_x);
      const auto row = static_cast<uint32_t>(source_y);
      // All four bytes are copied together, so colours are not mixed with transparent neighbours
      // and edges stay hard.
      std::memcpy(&out.pixels[out.offset(j, i)], &raster.pixels[raster.offset(column, row)], 4);
    }
  }
  return out;
}

}  // namespace engine
