/*
 * Computes box means from a summed-area table and the per-element steps of a self-guided filter.
 * The row pass fills the table with running sums along each row, the column pass turns these into
 * area sums, and window means are then read in constant time per element whatever the radius. The
 * column pass works in place and must run exactly once after each row pass, since a second run
 * would add the rows again.
 */
#include "portrait_retouching/color_grading/grading_filter_kernels.h"

#include <algorithm>

#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {

namespace {

// Columns per task of the table's column pass: each column's prefix runs down its rows in order, so
// the bands are independent and every sum is the one a single pass would form.
constexpr std::size_t kIntegralColumnBand = 32;

}  // namespace

void integral_row_pass_into(std::span<const float> map, uint32_t width, uint32_t height, IntegralTable& table) {
  const std::size_t stride = std::size_t{width} + 1;
  const std::size_t size = stride * (std::size_t{height} + 1);
  // Every entry is written below, so a table of another size takes fresh storage unfilled, first touched by
  // the rows in parallel.
  if (table.size != size) {
    table.values = advised_scratch<double>(size);
    table.size = size;
  }
  table.width = width;
  table.height = height;
  // The zero row and each row's zero first entry let windows at the top and left edges use the
  // same four lookups as the rest; reused or fresh storage does not supply them.
  std::fill_n(table.values.get(), stride, 0.0);
  grid_for_each_row(height, [&](std::size_t y) {
    const float* source = map.data() + y * width;
    double* row = table.values.get() + (y + 1) * stride;
    double sum = 0.0;
    row[0] = 0.0;
    for (std::size_t x = 0; x < width; ++x) {
      sum += static_cast<double>(source[x]);
      row[x + 1] = sum;
    }
  });
}

IntegralTable integral_row_pass(std::span<const float> map, uint32_t width, uint32_t height) {
  IntegralTable table;
  integral_row_pass_into(map, width, height, table);
  return table;
}

void integral_column_accumulate(IntegralTable& table) {
  const std::size_t stride = std::size_t{table.width} + 1;
  // Rounded up so that a partial band is kept: a width of 100 gives 101 columns and 4 bands, the
  // last covering columns 96 to 100.
  const std::size_t bands = (stride + kIntegralColumnBand - 1) / kIntegralColumnBand;
  grid_for_each_row_run(bands, 1, [&](std::size_t b0, std::size_t b1) {
    const std::size_t first = b0 * kIntegralColumnBand;
    const std::size_t end = std::min(stride, b1 * kIntegralColumnBand);
    // Row 1 is already complete, as the row above it is zero. Each row needs the finished one
    // above, so rows run in order within a band.
    for (std::size_t r = 2; r <= table.height; ++r) {
      const double* above = table.values.get() + (r - 1) * stride;
      double* row = table.values.get() + r * stride;
      for (std::size_t c = first; c < end; ++c) row[c] += above[c];
    }
  });
}

void box_mean_row(const IntegralTable& table, uint32_t y, uint32_t radius, std::span<float> out_row) {
  const int64_t r = radius;
  // Signed 64-bit arithmetic lets y − r fall below zero before it is clipped; both bounds are
  // inclusive.
  const int64_t y0 = std::max<int64_t>(int64_t{y} - r, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + r, int64_t{table.height} - 1);
  const auto rows = static_cast<double>(y1 - y0 + 1);
  for (int64_t x = 0; x < int64_t{table.width}; ++x) {
    const int64_t x0 = std::max<int64_t>(x - r, 0);
    const int64_t x1 = std::min<int64_t>(x + r, int64_t{table.width} - 1);
    // The corner above and left is removed by both subtractions, so it is added back once. At x =
    // 0 with radius 2 and width 5 the window is columns 0 to 2, and the divisor is 3 × rows.
    const double sum = table.at(y1 + 1, x1 + 1) - table.at(y0, x1 + 1) - table.at(y1 + 1, x0) + table.at(y0, x0);
    out_row[x] = static_cast<float>(sum / (static_cast<double>(x1 - x0 + 1) * rows));
  }
}

void guided_coefficients(std::span<const float> mean_i, std::span<const float> mean_ii, float eps,
                         std::span<float> a, std::span<float> b) {
  // Both means of an element are read before its coefficients are written, so a and b may
  // overwrite the mean planes.
  grading_for_each_index(mean_i.size(), [&](std::size_t i) {
    const GuidedCoefficient coefficient = guided_coefficient_at(mean_i[i], mean_ii[i], eps);
    a[i] = coefficient.a;
    b[i] = coefficient.b;
  });
}

void guided_output(std::span<const float> guide, std::span<const float> mean_a, std::span<const float> mean_b,
                   std::span<float> out) {
  grading_for_each_index(guide.size(), [&](std::size_t i) { out[i] = mean_a[i] * guide[i] + mean_b[i]; });
}

}  // namespace engine
