#include "face_restoration/codeformer_logic.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {

// The smaller of two values where a NaN never replaces a number.
float min_ignoring_nan(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

}  // namespace

FloatGrid warp_mask_to_roi(const ByteMask& mask, const RegionAffine& m, uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height, 0);
  const ByteChannel source{mask.bytes.data(), mask.width, mask.height, 1, 0};
  tbb::parallel_for(uint32_t{0}, height, [&](uint32_t y) {
    uint8_t* row = bytes.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const auto fx = static_cast<float>(x);
      const auto fy = static_cast<float>(y);
      row[x] = sample_bilinear(source, m[0] * fx + m[1] * fy + m[2], m[3] * fx + m[4] * fy + m[5], 0);
    }
  });
  FloatGrid out(height, width);
  for (size_t i = 0; i < bytes.size(); ++i) out.values[i] = static_cast<float>(bytes[i]) / 255.0f;
  return out;
}

// Blocks of 2r + 1 from index 0 with running minima forwards from each block's start and backwards from its
// end: a window spans at most two blocks, so its minimum is one backward and one forward value.
std::vector<float> min_filter_1d(std::span<const float> values, size_t radius) {
  const size_t n = values.size();
  if (radius == 0 || n == 0) return {values.begin(), values.end()};
  const size_t block = 2 * radius + 1;
  std::vector<float> forward(n);
  std::vector<float> backward(n);
  for (size_t i = 0; i < n; ++i) forward[i] = i % block == 0 ? values[i] : min_ignoring_nan(forward[i - 1], values[i]);
  for (size_t i = n; i-- > 0;) {
    const bool block_end = i == n - 1 || (i + 1) % block == 0;
    backward[i] = block_end ? values[i] : min_ignoring_nan(backward[i + 1], values[i]);
  }
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t lo = i >= radius ? i - radius : 0;
    const size_t hi = std::min(n - 1, i + radius);
    if (lo / block != hi / block) {
      out[i] = min_ignoring_nan(backward[lo], forward[hi]);
    } else {
      // Inside one block a window is either clipped at the line's start or ends where its block ends.
      out[i] = lo % block == 0 ? forward[hi] : backward[lo];
    }
  }
  return out;
}

std::vector<std::vector<float>> erode_mask_row(const FloatGrid& mask, size_t radius) {
  std::vector<std::vector<float>> rows(mask.rows);
  tbb::parallel_for(size_t{0}, mask.rows, [&](size_t y) {
    rows[y] = min_filter_1d(std::span<const float>(mask.row(y), mask.cols), radius);
  });
  return rows;
}

std::vector<std::vector<float>> erode_mask_column(const std::vector<std::vector<float>>& rows, size_t radius) {
  const size_t cols = rows.empty() ? 0 : rows.front().size();
  std::vector<std::vector<float>> columns(cols);
  tbb::parallel_for(size_t{0}, cols, [&](size_t x) {
    std::vector<float> column(rows.size());
    for (size_t y = 0; y < rows.size(); ++y) column[y] = rows[y][x];
    columns[x] = min_filter_1d(column, radius);
  });
  return columns;
}

FloatGrid erode_mask(const FloatGrid& mask, size_t size) {
  const size_t radius = std::max<size_t>(size, 1) / 2;
  if (mask.empty()) return FloatGrid(mask.rows, mask.cols);
  const auto columns = erode_mask_column(erode_mask_row(mask, radius), radius);
  FloatGrid out(mask.rows, mask.cols);
  if (columns.size() != mask.cols || columns.front().size() != mask.rows) throw std::logic_error("erode output");
  tbb::parallel_for(tbb::blocked_range<size_t>(0, mask.rows), [&](const tbb::blocked_range<size_t>& range) {
    for (size_t y = range.begin(); y != range.end(); ++y)
      for (size_t x = 0; x < mask.cols; ++x) out.at(y, x) = columns[x][y];
  });
  return out;
}

}  // namespace engine
