// The inner loop of the landmark triangle warp: one canvas row's run of columns under one triangle, each
// pixel inside it sampled bilinearly from the source. A plain loop and, on processors that have them, 256-bit
// vector loops that give the same bytes.
#pragma once

#include <cstdint>
#include <span>

#include "image/rgb8_image.h"

namespace engine {

// Along one canvas row each coordinate of column x is step · (x + 0.5) + at_row: the first two barycentric
// coordinates (l0, l1) and the source position (sx, sy).
struct TriangleRowCoordinates {
  double l0_step = 0, l0_at_row = 0;
  double l1_step = 0, l1_at_row = 0;
  double sx_step = 0, sx_at_row = 0;
  double sy_step = 0, sy_at_row = 0;
};

enum class TriangleFillKernel { plain, avx2 };

// Whether this processor runs the kernel; the plain one always.
bool triangle_fill_kernel_available(TriangleFillKernel kernel);

// Columns first … last of `row` (three bytes a column; std::logic_error unless they lie in it) whose
// barycentric coordinates l0, l1 and 1 − l0 − l1 are all at least −1e-6 and whose source position lies within
// [0, w − 1.001] × [0, h − 1.001] (in double and again in single precision) become the bilinear source sample
// there; the others are left as they are. The fastest available kernel runs.
void fill_triangle_row(const Rgb8Image& source, const TriangleRowCoordinates& at, int64_t first, int64_t last,
                       std::span<uint8_t> row);

// The same by the given kernel, which must be available.
void fill_triangle_row_by(TriangleFillKernel kernel, const Rgb8Image& source, const TriangleRowCoordinates& at,
                          int64_t first, int64_t last, std::span<uint8_t> row);

}  // namespace engine
