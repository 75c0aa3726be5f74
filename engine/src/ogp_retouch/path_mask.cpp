/*
 * Turns a stroke's points into a coverage mask by stamping a round brush at each finite point and
 * keeping the larger value where stamps meet. build_path_mask gets the reachable rectangle from
 * path_mask_rectangle, zeroes it and fills it in parallel bands of rows. Cell values come from
 * shape_cell_value, through a table for smaller brushes or directly for larger ones. The rectangle
 * and the stamps both size the brush with brush_shape, so they agree on the grid.
 */
#include "ogp_retouch/path_mask.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct BrushShape {
  float radius = 1;   // R
  float inner = 0;    // full coverage up to here
  float feather = 0;  // R − inner
  bool hard = false;
  int64_t cells = 3;  // S
  float centre = 1.5f;
};

// Radius 2.5 with hardness 0.4 gives inner 1, feather 1.5, 7 cells a side and centre 3.5. A cell
// two columns from the middle then has the value (2.5 − 2) / 1.5, about 0.33.
BrushShape brush_shape(float radius, float hardness) {
  BrushShape shape;
  shape.radius = std::max(radius, 1.0f);
  const float h = std::min(std::max(hardness, 0.0f), 1.0f);
  shape.inner = h * shape.radius;
  shape.feather = shape.radius - shape.inner;
  shape.hard = h >= 0.99f || shape.feather <= 0.001f;
  // Bounded so that the grid size stays an integer; far larger than any canvas.
  const auto n = static_cast<int64_t>(std::ceil(std::min(static_cast<double>(shape.radius), 0x1p40)));
  shape.cells = 2 * n + 1;
  shape.centre = static_cast<float>(n) + 0.5f;
  return shape;
}

// The half added to the index cancels the half in the centre, so the middle cell lies at distance
// 0. A cell at exactly the radius gets 0 for hard and soft brushes alike.
float shape_cell_value(const BrushShape& shape, int64_t i, int64_t j) {
  const float dx = static_cast<float>(j) + 0.5f - shape.centre;
  const float dy = static_cast<float>(i) + 0.5f - shape.centre;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Returning here also avoids dividing by the feather, which is 0 at hardness 1.
  if (shape.hard) return d < shape.radius ? 1.0f : 0.0f;
  if (d >= shape.radius) return 0;
  if (d <= shape.inner) return 1;
  return std::min(std::max((shape.radius - d) / shape.feather, 0.0f), 1.0f);
}

struct PointBounds {
  float min_x, min_y, max_x, max_y;
};

std::optional<PointBounds> finite_point_bounds(std::span<const StrokePoint> points) {
  std::optional<PointBounds> bounds;
  for (const auto& p : points) {
    // One infinite coordinate would stretch the rectangle to the canvas edge, so such points are
    // left out here just as they are when stamping.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (!bounds) {
      bounds = PointBounds{p.x, p.y, p.x, p.y};
      continue;
    }
    bounds->min_x = std::min(bounds->min_x, p.x);
    bounds->min_y = std::min(bounds->min_y, p.y);
    bounds->max_x = std::max(bounds->max_x, p.x);
    bounds->max_y = std::max(bounds->max_y, p.y);
  }
  return bounds;
}

// floor/ceil of a float as a canvas coordinate, kept within int64 for values far off the canvas.
int64_t floor_coord(double v) { return static_cast<int64_t>(std::floor(std::min(std::max(v, -4e18), 4e18))); }
// The limit of 4e18 lies inside the int64 range, so the cast stays defined for huge values.
int64_t ceil_coord(double v) { return static_cast<int64_t>(std::ceil(std::min(std::max(v, -4e18), 4e18))); }

constexpr int64_t kStampBandRows = 16;

// Rows row0..row1 (end exclusive) of the mask under the stamp at p.
template <typename CellValue>
void stamp_point(PathMask& mask, const BrushShape& shape, const StrokePoint& p, const CellValue& cell, int64_t row0,
                 int64_t row1) {
  // The canvas position of the grid's corner. For p.x = 10 and radius 2 the centre is 2.5 and sx
  // is 7.5; columns 8 to 12 map to cells 0 to 4, and column 10 hits the middle cell.
  const float sx = p.x - shape.centre;
  const float sy = p.y - shape.centre;
  const int64_t right = mask.left + mask.width - 1;
  const int64_t x0 = std::max<int64_t>(mask.left, floor_coord(sx));
  const int64_t x1 = std::min<int64_t>(right, ceil_coord(static_cast<double>(sx) + static_cast<double>(shape.cells - 1)));
  // Clipping to the band keeps each task on its own rows; a stamp that misses the band leaves y0
  // above y1 and does nothing.
  const int64_t y0 = std::max<int64_t>(row0, floor_coord(sy));
  const int64_t y1 = std::min<int64_t>(row1 - 1, ceil_coord(static_cast<double>(sy) + static_cast<double>(shape.cells - 1)));
  for (int64_t y = y0; y <= y1; ++y) {
    const float fy = static_cast<float>(y) - sy;
    // The floor and ceil bounds can include a row just outside the grid, so this check and the one
    // on i reject it before the table is indexed.
    if (fy < 0) continue;
    const auto i = static_cast<int64_t>(std::floor(fy));
    if (i >= shape.cells) continue;
    // The columns whose cell lies in the grid, 0 ≤ x − sx < S in float, found with that same test at both
    // ends; inside them x − sx is not negative, so truncating it floors it.
    int64_t first = x0, last = x1;
    while (first <= last && static_cast<float>(first) - sx < 0) ++first;
    while (last >= first && static_cast<int64_t>(std::floor(static_cast<float>(last) - sx)) >= shape.cells) --last;
    float* row = mask.values.data() + static_cast<size_t>(y - mask.top) * mask.width;
    for (int64_t x = first; x <= last; ++x) {
      const auto j = static_cast<int64_t>(static_cast<float>(x) - sx);
      // A cell of 0 leaves the coverage as it is, which is never below 0.
      float& coverage = row[x - mask.left];
      // Taking the maximum keeps overlapping stamps from building up: 0.4 over 0.7 stays 0.7.
      coverage = std::max(coverage, cell(i, j));
    }
  }
}

// The mask stamped in bands of rows on the data-parallel pool; the maximum does not depend on the order of the
// stamps, so neither do the values.
template <typename CellValue>
void stamp_points(PathMask& mask, const BrushShape& shape, std::span<const StrokePoint> points, const CellValue& cell) {
  // Rounds up so the last rows get a band too: a height of 35 makes 3 bands of 16, 16 and 3 rows.
  const int64_t bands = (int64_t{mask.height} + kStampBandRows - 1) / kStampBandRows;
  tbb::parallel_for(int64_t{0}, bands, [&](int64_t band) {
    const int64_t row0 = mask.top + band * kStampBandRows;
    const int64_t row1 = std::min<int64_t>(row0 + kStampBandRows, int64_t{mask.top} + mask.height);
    for (const auto& p : points) {
      if (std::isfinite(p.x) && std::isfinite(p.y)) stamp_point(mask, shape, p, cell, row0, row1);
    }
  });
}

// Row-major, s values per row; the lookup in build_path_mask relies on this layout.
std::vector<float> brush_stamp_table(const BrushShape& shape) {
  const auto s = static_cast<size_t>(shape.cells);
  std::vector<float> table(s * s);
  for (size_t i = 0; i < s; ++i) {
    for (size_t j = 0; j < s; ++j) {
      table[i * s + j] = shape_cell_value(shape, static_cast<int64_t>(i), static_cast<int64_t>(j));
    }
  }
  return table;
}

}  // namespace

float brush_stamp_cell(float radius, float hardness, int64_t i, int64_t j) {
  return shape_cell_value(brush_shape(radius, hardness), i, j);
}

std::optional<PathMask> path_mask_rectangle(int32_t canvas_width, int32_t canvas_height,
                                            std::span<const StrokePoint> points, float radius) {
  // The radius is checked before brush_shape, which would turn an infinite one into a huge grid.
  if (points.empty() || !std::isfinite(radius)) return std::nullopt;
  // Hardness does not affect the grid size or centre, so any value serves here.
  const BrushShape shape = brush_shape(radius, 1);
  if (canvas_width <= 0 || canvas_height <= 0) return std::nullopt;
  const auto bounds = finite_point_bounds(points);
  if (!bounds) return std::nullopt;
  // The margin is the brush centre, ceil(R) + 0.5. Points from x = 10 to 20 with radius 2 on a
  // canvas 22 wide give left 7 and right 21, the latter cut from 23, so the width is 15.
  const int64_t left = std::max<int64_t>(0, floor_coord(bounds->min_x - shape.centre));
  const int64_t top = std::max<int64_t>(0, floor_coord(bounds->min_y - shape.centre));
  const int64_t right = std::min<int64_t>(canvas_width - 1, ceil_coord(bounds->max_x + shape.centre));
  const int64_t bottom = std::min<int64_t>(canvas_height - 1, ceil_coord(bounds->max_y + shape.centre));
  // A path wholly off the canvas ends up here: points near x = −50 with a small radius put right
  // below 0 while left is held at 0.
  if (right < left || bottom < top) return std::nullopt;
  return PathMask{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left + 1),
                  static_cast<int32_t>(bottom - top + 1), {}};
}

std::optional<PathMask> build_path_mask(int32_t canvas_width, int32_t canvas_height,
                                        std::span<const StrokePoint> points, float radius, float hardness) {
  auto mask = path_mask_rectangle(canvas_width, canvas_height, points, radius);
  if (!mask) return std::nullopt;
  const BrushShape shape = brush_shape(radius, hardness);
  // Stamps merge by maximum, so the values must start at 0, which also marks untouched pixels.
  mask->values.assign(static_cast<size_t>(mask->width) * mask->height, 0.0f);

  const double table_cells = static_cast<double>(shape.cells) * static_cast<double>(shape.cells);
  // On a 200 × 100 canvas a radius of 50 needs 101² = 10201 cells and is tabulated, while a radius
  // of 100 needs 40401 and is not. The product is formed in double because the square of a huge
  // grid side would overflow int64.
  if (table_cells <= static_cast<double>(canvas_width) * canvas_height) {
    const std::vector<float> table = brush_stamp_table(shape);
    const auto s = static_cast<size_t>(shape.cells);
    // The table is captured by reference, which holds because stamp_points returns only after all
    // bands are done.
    stamp_points(*mask, shape, points,
                 [&table, s](int64_t i, int64_t j) { return table[static_cast<size_t>(i) * s + static_cast<size_t>(j)]; });
  } else {
    stamp_points(*mask, shape, points, [&shape](int64_t i, int64_t j) { return shape_cell_value(shape, i, j); });
  }
  return mask;
}

}  // namespace engine
