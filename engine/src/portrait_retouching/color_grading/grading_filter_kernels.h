// Row and element kernels of the grading's box mean and self-guided filter, on which the tone equalizer
// and stage A smooth their maps. The summed-area table is kept in doubles so that the differences of
// large sums stay exact enough on full-resolution maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// (height + 1) × (width + 1) sums; row 0 and column 0 are zero, entry (r, c) sums rows < r, columns < c.
// The storage is not zero-filled when made: the row pass writes every entry.
struct IntegralTable {
  std::unique_ptr<double[]> values;
  std::size_t size = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  double at(std::size_t row, std::size_t column) const { return values[row * (std::size_t{width} + 1) + column]; }
};

// Rows 1..height hold the running sums of their map row (rows in parallel); the columns are not yet
// accumulated.
IntegralTable integral_row_pass(std::span<const float> map, uint32_t width, uint32_t height);
// The same into a table kept from an earlier call, whose storage is reused when the size matches.
void integral_row_pass_into(std::span<const float> map, uint32_t width, uint32_t height, IntegralTable& table);

// Adds each table row to the next, row 2 to the last, in order: completes the summed-area table.
void integral_column_accumulate(IntegralTable& table);

// One output row of window means: windows y ± radius, x ± radius clipped to the map, divided by the
// clipped area.
void box_mean_row(const IntegralTable& table, uint32_t y, uint32_t radius, std::span<float> out_row);

// The coefficients of one element: var = mean(I²) − mean(I)², a = var / (var + eps), b = mean(I) − a·mean(I).
struct GuidedCoefficient {
  float a = 0.0f;
  float b = 0.0f;
};
inline GuidedCoefficient guided_coefficient_at(float mean, float mean_square, float eps) {
  const float var = mean_square - mean * mean;
  const float a = var / (var + eps);
  return {a, mean - a * mean};
}

// The same per element of the planes.
void guided_coefficients(std::span<const float> mean_i, std::span<const float> mean_ii, float eps,
                         std::span<float> a, std::span<float> b);

// Per element: q = mean(a)·I + mean(b).
void guided_output(std::span<const float> guide, std::span<const float> mean_a, std::span<const float> mean_b,
                   std::span<float> out);

}  // namespace engine
