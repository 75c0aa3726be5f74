/*
 * Merges, weights and applies displacement fields, each held as two row-major float arrays over an
 * integer rectangle with its own origin. Addition places both inputs in a common rectangle by
 * their offsets, while scaling goes by element index alone. Remapping reads dx and dy as the step
 * from a pixel to the place it is sampled from, so a field pulls content towards the pixel. The
 * loops run row by row through grid_for_each_row, and a row writes only its own elements.
 */
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "image/grid_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// Adds part into sum over part's rectangle, which lies inside sum's; rows in parallel, each a plain
// element-wise loop the compiler vectorises.
void accumulate_field_into(const DisplacementField& part, DisplacementField& sum) {
  // The casts to unsigned rely on the sum's origin being no greater than the part's: part.x0 = 10
  // in a sum with x0 = 4 gives left = 6.
  const auto left = static_cast<std::size_t>(part.x0 - sum.x0);
  const auto top = static_cast<std::size_t>(part.y0 - sum.y0);
  const std::size_t width = part.width;
  grid_for_each_row(part.height, [&](std::size_t j) {
    const std::size_t source = j * width;
    const std::size_t target = (top + j) * sum.width + left;
    // The __restrict promise holds because the sum has its own arrays, separate from those of the
    // part.
    float* __restrict sumDx = sum.dx.data() + target;
    float* __restrict sumDy = sum.dy.data() + target;
    const float* __restrict partDx = part.dx.data() + source;
    const float* __restrict partDy = part.dy.data() + source;
    for (std::size_t i = 0; i < width; ++i) sumDx[i] += partDx[i];
    for (std::size_t i = 0; i < width; ++i) sumDy[i] += partDy[i];
  });
}

int32_t field_end(int32_t origin, std::size_t extent) { return origin + static_cast<int32_t>(extent); }

}  // namespace

DisplacementField zero_field(const FieldRegion& region) {
  DisplacementField field;
  field.x0 = region.x0;
  field.y0 = region.y0;
  field.width = region.width;
  field.height = region.height;
  field.dx.assign(region.width * region.height, 0.0f);
  field.dy.assign(region.width * region.height, 0.0f);
  return field;
}

std::optional<DisplacementField> add_displacement_fields(std::optional<DisplacementField> a,
                                                         std::optional<DisplacementField> b) {
  if (!a) return b;
  if (!b) return a;
  DisplacementField sum;
  sum.x0 = std::min(a->x0, b->x0);
  sum.y0 = std::min(a->y0, b->y0);
  // Ends are one past the last column. Columns -3 to 0 (origin -3, width 4) and 2 to 6 (origin 2,
  // width 5) give max(1, 7) + 3 = 10 columns, and the gap at column 1 stays zero.
  sum.width = static_cast<std::size_t>(std::max(field_end(a->x0, a->width), field_end(b->x0, b->width)) - sum.x0);
  sum.height = static_cast<std::size_t>(std::max(field_end(a->y0, a->height), field_end(b->y0, b->height)) - sum.y0);
  sum.dx.assign(sum.width * sum.height, 0.0f);
  sum.dy.assign(sum.width * sum.height, 0.0f);
  accumulate_field_into(*a, sum);
  accumulate_field_into(*b, sum);
  return sum;
}

void scale_field_by_mask(DisplacementField& field, std::span<const float> weights) {
  // The shortest of the arrays and the nominal size sets the limit, which may fall in the middle
  // of a row.
  const std::size_t count = std::min({weights.size(), field.dx.size(), field.dy.size(), field.width * field.height});
  const std::size_t width = field.width;
  if (width == 0) return;
  grid_for_each_row(field.height, [&](std::size_t j) {
    for (std::size_t k = j * width; k < std::min(count, (j + 1) * width); ++k) {
      field.dx[k] = field.dx[k] * weights[k];
      field.dy[k] = weights[k] * field.dy[k];
    }
  });
}

FloatGrid remap_map_through_field(FloatGrid map, const DisplacementField& field) {
  // An empty map has to leave here, since cols - 1 and rows - 1 below are unsigned and would wrap.
  if (map.empty() || field.width == 0) return map;
  const auto mapWidth = static_cast<int64_t>(map.cols);
  const auto mapHeight = static_cast<int64_t>(map.rows);
  const float maxX = static_cast<float>(map.cols - 1);
  const float maxY = static_cast<float>(map.rows - 1);
  const std::size_t elements = std::min(field.dx.size(), field.dy.size());
  // The element of the region at (j, i), when it lies on the map and has a displacement.
  const auto region_pixel = [&](std::size_t j, std::size_t i) -> std::optional<std::pair<std::size_t, std::size_t>> {
    // Signed 64-bit coordinates let a region start left of or above the map: x0 = -2 with i = 1
    // gives -1, which is rejected instead of wrapping.
    const int64_t y = static_cast<int64_t>(field.y0) + static_cast<int64_t>(j);
    const int64_t x = static_cast<int64_t>(field.x0) + static_cast<int64_t>(i);
    if (y < 0 || y >= mapHeight || x < 0 || x >= mapWidth || j * field.width + i >= elements) return std::nullopt;
    return std::pair{static_cast<std::size_t>(y), static_cast<std::size_t>(x)};
  };
  // The region's samples are all taken from the map as it came before any is written back, so the map is
  // changed in place with scratch of the region's size only.
  const auto samples = advised_scratch<float>(field.width * field.height);
  grid_for_each_row(field.height, [&](std::size_t j) {
    for (std::size_t i = 0; i < field.width; ++i) {
      const auto at = region_pixel(j, i);
      // The write-back below applies the same test, so the scratch slot skipped here is not read.
      if (!at) continue;
      const std::size_t k = j * field.width + i;
      // Clamping before the floor keeps the indices on the map: column 3 with dx = -5 samples
      // column 0.
      const float sx = std::clamp(static_cast<float>(at->second) + field.dx[k], 0.0f, maxX);
      const float sy = std::clamp(static_cast<float>(at->first) + field.dy[k], 0.0f, maxY);
      const auto xa = static_cast<std::size_t>(std::floor(sx));
      const auto ya = static_cast<std::size_t>(std::floor(sy));
      // On the last column xb equals xa and fx is 0, so the edge value comes back unchanged.
      // Elsewhere sx = 2.25 blends 0.75 of column 2 with 0.25 of column 3.
      const std::size_t xb = std::min(xa + 1, map.cols - 1);
      const std::size_t yb = std::min(ya + 1, map.rows - 1);
      const float fx = sx - static_cast<float>(xa);
      const float fy = sy - static_cast<float>(ya);
      samples[k] = (1.0f - fy) * ((1.0f - fx) * map.at(ya, xa) + fx * map.at(ya, xb)) +
                   fy * ((1.0f - fx) * map.at(yb, xa) + fx * map.at(yb, xb));
    }
  });
  grid_for_each_row(field.height, [&](std::size_t j) {
    for (std::size_t i = 0; i < field.width; ++i)
      if (const auto at = region_pixel(j, i)) map.at(at->first, at->second) = samples[j * field.width + i];
  });
  return map;
}

}  // namespace engine
