/*
 * Covers a canvas with copies of one raster on a turned lattice. tile_watermark first plans the
 * lattice, which fixes the radius and widens the steps until the tile count fits the limit or the
 * rounds run out; it then turns lattice points into corners and blends the raster at each. Both
 * stages share the TileLattice, so positions follow the widened steps, not the requested ones.
 */
#include "watermark/watermark_tiling.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"
#include "watermark/rgba_blend.h"
#include "watermark/watermark_rounding.h"

namespace engine {
namespace {

constexpr float kTwoRootTwo = 2.8284271f;
constexpr float kCos45 = 0.70710677f;
constexpr int kMaxStepWidenings = 8;

// Enough lattice points to span the diameter plus one step.
uint32_t lattice_count(float diameter, float step) { return saturate_u32(std::ceil((diameter + step) / step)); }

bool is_positive_finite(float value) { return std::isfinite(value) && value > 0.0f; }

}  // namespace

TileLattice plan_tile_lattice(uint32_t canvas_width, uint32_t canvas_height, float column_step, float row_step) {
  TileLattice lattice;
  // Along axes turned by 45 degrees the canvas reaches (width + height) / (2√2) from its centre,
  // 247.5 for 400 × 300. One and a half of the larger step is added as margin.
  lattice.radius = std::max(row_step, column_step) * 1.5f +
                   (static_cast<float>(canvas_width) + static_cast<float>(canvas_height)) / kTwoRootTwo;
  const float diameter = 2.0f * lattice.radius;
  lattice.column_step = column_step;
  lattice.row_step = row_step;
  lattice.columns = lattice_count(diameter, column_step);
  lattice.rows = lattice_count(diameter, row_step);
  for (int round = 0; round < kMaxStepWidenings && lattice.count() > kMaxWatermarkTiles; ++round) {
    // The count falls roughly with the product of the steps, so each grows by the square root of
    // the excess: 1600 tiles against 400 double both. Rounding up can leave the count above the
    // limit, hence the repeated rounds.
    const float widening = std::sqrt(static_cast<float>(lattice.count()) / static_cast<float>(kMaxWatermarkTiles));
    lattice.column_step *= widening;
    lattice.row_step *= widening;
    lattice.columns = lattice_count(diameter, lattice.column_step);
    lattice.rows = lattice_count(diameter, lattice.row_step);
  }
  return lattice;
}

std::vector<RasterPosition> tile_positions(uint32_t canvas_width, uint32_t canvas_height, uint32_t tile_width,
                                           uint32_t tile_height, const TileLattice& lattice) {
  const float radius = lattice.radius;
  const float su = lattice.column_step;
  const float sv = lattice.row_step;
  // A step that is not positive and finite would never leave the square.
  if (!(radius >= 0.0f) || !is_positive_finite(su) || !is_positive_finite(sv)) return {};
  const float centre_x = static_cast<float>(canvas_width) / 2.0f;
  const float centre_y = static_cast<float>(canvas_height) / 2.0f;
  const float half_tile_width = static_cast<float>(tile_width) / 2.0f;
  const float half_tile_height = static_cast<float>(tile_height) / 2.0f;
  std::vector<RasterPosition> positions;
  uint32_t row = 0;
  for (float v = -radius; v <= radius; v += sv, ++row) {
    const float row_shift = row % 2 == 1 ? su / 2.0f : 0.0f;
    // Starting a step early and ending a step late keeps the shifted odd rows covering both edges,
    // so a row can hold more points than lattice.columns.
    for (float u = -radius - su + row_shift; u <= radius + su; u += su) {
      // Turns (u, v) by 45 degrees about the canvas centre, then goes from tile centre to corner:
      // u = 100, v = 0 lies 70.7 right of and below the centre.
      positions.push_back({round_i32(centre_x + (u - v) * kCos45 - half_tile_width),
                           round_i32(centre_y + (u + v) * kCos45 - half_tile_height)});
    }
  }
  return positions;
}

void tile_watermark(Rgb8Image& canvas, const RgbaRaster& raster, float opacity, float column_step, float row_step) {
  if (raster.empty()) return;
  const TileLattice lattice = plan_tile_lattice(canvas.width, canvas.height, column_step, row_step);
  for (const RasterPosition& at : tile_positions(canvas.width, canvas.height, raster.width, raster.height, lattice)) {
    blend_rgba_onto_rgb(canvas, raster, at.x, at.y, opacity);
  }
}

void tile_watermark_auto(Rgb8Image& canvas, const RgbaRaster& raster, float opacity) {
  const float side = static_cast<float>(std::max(raster.width, raster.height));
  const float column_step = 1.95f * (side + 6.0f);
  // A side of 100 gives 105.1 here against 97.52; the second term wins only for sides below about
  // 5.
  const float row_step = std::max(side + 5.1f, 0.92f * (side + 6.0f));
  tile_watermark(canvas, raster, opacity, column_step, row_step);
}

}  // namespace engine
