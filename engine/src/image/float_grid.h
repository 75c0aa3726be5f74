// The float grid of soft masks and displacement maps: rows × columns of 32-bit floats, element (y, x) at
// row y, column x. A grid owns dense row-major storage; a view reads any strided layout (a window of a
// larger grid, a transposed grid) without copying.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/huge_pages.h"

namespace engine {

struct FloatGrid {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<float> values;  // rows × cols, row-major

  FloatGrid() = default;
  // A large grid is made in huge pages, which fault in far faster when first written.
  FloatGrid(std::size_t rowCount, std::size_t colCount, float fill = 0.0f)
      : rows(rowCount), cols(colCount), values(filled_vector(rowCount * colCount, fill)) {}

  bool empty() const { return rows == 0 || cols == 0; }
  float& at(std::size_t y, std::size_t x) { return values[y * cols + x]; }
  float at(std::size_t y, std::size_t x) const { return values[y * cols + x]; }
  float* row(std::size_t y) { return values.data() + y * cols; }
  const float* row(std::size_t y) const { return values.data() + y * cols; }
};

// Read-only strided view: element (y, x) is data[y × rowStride + x × colStride]; strides count floats.
struct FloatGridView {
  const float* data = nullptr;
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::ptrdiff_t rowStride = 0;
  std::ptrdiff_t colStride = 1;

  FloatGridView() = default;
  FloatGridView(const float* first, std::size_t rowCount, std::size_t colCount, std::ptrdiff_t strideOfRows,
                std::ptrdiff_t strideOfCols)
      : data(first), rows(rowCount), cols(colCount), rowStride(strideOfRows), colStride(strideOfCols) {}
  FloatGridView(const FloatGrid& grid)  // NOLINT(google-explicit-constructor): every grid is a view
      : data(grid.values.data()),
        rows(grid.rows),
        cols(grid.cols),
        rowStride(static_cast<std::ptrdiff_t>(grid.cols)),
        colStride(1) {}

  bool empty() const { return rows == 0 || cols == 0; }
  float at(std::size_t y, std::size_t x) const {
    return data[static_cast<std::ptrdiff_t>(y) * rowStride + static_cast<std::ptrdiff_t>(x) * colStride];
  }
  bool dense() const { return colStride == 1 && rowStride == static_cast<std::ptrdiff_t>(cols); }
};

// A dense copy of any view.
inline FloatGrid to_dense_grid(FloatGridView view) {
  FloatGrid out(view.rows, view.cols);
  for (std::size_t y = 0; y < view.rows; ++y)
    for (std::size_t x = 0; x < view.cols; ++x) out.at(y, x) = view.at(y, x);
  return out;
}

}  // namespace engine
