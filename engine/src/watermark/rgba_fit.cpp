/*
 * Scales a raster to a square box by copying the nearest source pixels whole. The target size
 * comes from one common scale, so the proportions hold apart from rounding to whole pixels.
 */
#include "watermark/rgba_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr float kLargestBox = 1'000'000.0f;

// Source index of target index `target` when `target_extent` pixels sample `source_extent`: the pixel
// under the target pixel's centre.
uint32_t nearest_source(uint32_t target, uint32_t target_extent, uint32_t source_extent) {
  // When 4 pixels sample 8, target 1 reads (1 + 0.5) / 4 × 8 = 3 and target 3 reads 7.
  const float position =
      (static_cast<float>(target) + 0.5f) / static_cast<float>(target_extent) * static_cast<float>(source_extent);
  // Float rounding could reach source_extent itself, so the index stops at the last pixel. The
  // extent must not be 0, which the empty test in fit_rgba_nearest ensures.
  return std::min(source_extent - 1, saturate_u32(position));
}

RgbaRaster resample_nearest(const RgbaRaster& raster, uint32_t width, uint32_t height) {
  RgbaRaster out = transparent_raster(width, height);
  // The column mapping is the same for every row and is computed once.
  std::vector<uint32_t> source_columns(width);
  for (uint32_t j = 0; j < width; ++j) source_columns[j] = nearest_source(j, width, raster.width);
  for (uint32_t i = 0; i < height; ++i) {
    const uint32_t source_row = nearest_source(i, height, raster.height);
    for (uint32_t j = 0; j < width; ++j) {
      std::memcpy(&out.pixels[out.offset(j, i)], &raster.pixels[raster.offset(source_columns[j], source_row)], 4);
    }
  }
  return out;
}

}  // namespace

std::optional<RgbaRaster> fit_rgba_nearest(const RgbaRaster& raster, float box) {
  if (raster.empty() || !std::isfinite(box) || box <= 0.0f) return std::nullopt;
  const float side = std::min(kLargestBox, std::max(1.0f, box));
  const float width = static_cast<float>(raster.width);
  const float height = static_cast<float>(raster.height);
  // The smaller ratio lets both sides fit: 200 × 50 in a box of 100 has ratios 0.5 and 2, giving
  // 100 × 25.
  const float scale = std::min(side / width, side / height);
  // A thin side may round to 0, as 1000 × 1 in a box of 100 would, so it is kept at one pixel.
  const uint32_t new_width = std::max(1u, round_u32(width * scale));
  const uint32_t new_height = std::max(1u, round_u32(height * scale));
  if (new_width == raster.width && new_height == raster.height) return raster;
  return resample_nearest(raster, new_width, new_height);
}

}  // namespace engine
