// The coverage of a stroke's path: the per-pixel maximum of a round soft brush stamped at each point.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ogp_retouch/stroke_path.h"

namespace engine {

// A rectangle inside the canvas and its coverage values (row-major, 0 untouched … 1 full).
struct PathMask {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<float> values;

  float at(int32_t x, int32_t y) const { return values[static_cast<size_t>(y - top) * width + (x - left)]; }
};

// The brush of radius max(radius, 1) over a (2·ceil(R) + 1)² grid of cells centred at ceil(R) + 0.5: hard
// (1 inside R) when hardness ≥ 0.99, else full up to hardness·R and falling linearly to 0 at R.
// Cell value at row i, column j.
float brush_stamp_cell(float radius, float hardness, int64_t i, int64_t j);

// The rectangle build_path_mask fills for the same arguments, without its values.
std::optional<PathMask> path_mask_rectangle(int32_t canvas_width, int32_t canvas_height,
                                            std::span<const StrokePoint> points, float radius);

// None when there are no points, the canvas is empty, the radius is not finite or the path misses the
// canvas. Points with a non-finite coordinate are ignored. A stamp whose grid would outnumber the canvas's
// pixels is evaluated per pixel instead of tabulated, with the same values.
std::optional<PathMask> build_path_mask(int32_t canvas_width, int32_t canvas_height,
                                        std::span<const StrokePoint> points, float radius, float hardness);

}  // namespace engine
