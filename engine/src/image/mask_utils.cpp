#include "image/mask_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/grid_parallel.h"
#include "image/line_correlation.h"

namespace engine {
namespace {

// Columns per task of the box mean's column pass: a band's rows are contiguous runs of whole cache lines and
// its running sums stay in registers and the first-level cache.
constexpr std::size_t kMaskColumnBand = 64;
constexpr std::size_t kBoxRowGroup = 4;
constexpr std::size_t kGaussianRowRun = 16;

// Row y of a view as contiguous floats: the view's own memory when its columns are adjacent, else a
// copy in `scratch`.
const float* mask_view_row(FloatGridView view, std::size_t y, std::vector<float>& scratch) {
  const float* first = view.data + static_cast<std::ptrdiff_t>(y) * view.rowStride;
  if (view.colStride == 1) return first;
  scratch.resize(view.cols);
  for (std::size_t x = 0; x < view.cols; ++x) scratch[x] = first[static_cast<std::ptrdiff_t>(x) * view.colStride];
  return scratch.data();
}

// One box-mean pass along kBoxRowGroup rows at once (lane g reads in + g·inStep) with a running sum per
// row; windows shrink at both ends. The rows' sums are independent chains, so they overlap in the core.
void box_mean_row_group(const float* const* in, float* const* out, std::size_t n, std::size_t radius) {
  float sums[kBoxRowGroup] = {};
  std::size_t count = std::min(n, radius);
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t g = 0; g < kBoxRowGroup; ++g) sums[g] += in[g][i];
  for (std::size_t i = 0; i < n; ++i) {
    if (i + radius < n) {
      for (std::size_t g = 0; g < kBoxRowGroup; ++g) sums[g] += in[g][i + radius];
      ++count;
    }
    const float divisor = static_cast<float>(count);
    for (std::size_t g = 0; g < kBoxRowGroup; ++g) out[g][i] = sums[g] / divisor;
    if (i >= radius) {
      for (std::size_t g = 0; g < kBoxRowGroup; ++g) sums[g] -= in[g][i - radius];
      --count;
    }
  }
}

// The row pass of the box mean. A last group short of rows repeats its final row in the spare lanes and
// drops their results, so every row is summed exactly as on its own.
void box_mean_rows(FloatGridView in, FloatGrid& out, std::size_t radius) {
  const std::size_t groups = (in.rows + kBoxRowGroup - 1) / kBoxRowGroup;
  grid_for_each_row_run(groups, 4, [&](std::size_t g0, std::size_t g1) {
    std::vector<float> gathered[kBoxRowGroup];
    std::vector<float> spare(in.cols);
    for (std::size_t group = g0; group < g1; ++group) {
      const float* sources[kBoxRowGroup];
      float* targets[kBoxRowGroup];
      for (std::size_t g = 0; g < kBoxRowGroup; ++g) {
        const std::size_t y = group * kBoxRowGroup + g;
        sources[g] = mask_view_row(in, std::min(y, in.rows - 1), gathered[g]);
        targets[g] = y < in.rows ? out.row(y) : spare.data();
      }
      box_mean_row_group(sources, targets, in.cols, radius);
    }
  });
}

// The column pass of the box mean, a band of columns at a time so rows are read in memory order. Every
// column keeps its own running sum exactly as a single line would; the count is the same for all.
void box_mean_columns(const FloatGrid& in, FloatGrid& out, std::size_t radius) {
  const std::size_t n = in.rows;
  const std::size_t bands = (in.cols + kMaskColumnBand - 1) / kMaskColumnBand;
  grid_for_each_row_run(bands, 1, [&](std::size_t b0, std::size_t b1) {
    for (std::size_t band = b0; band < b1; ++band) {
      const std::size_t c0 = band * kMaskColumnBand;
      const std::size_t width = std::min(kMaskColumnBand, in.cols - c0);
      float sums[kMaskColumnBand] = {};
      std::size_t count = std::min(n, radius);
      for (std::size_t y = 0; y < count; ++y)
        for (std::size_t c = 0; c < width; ++c) sums[c] += in.row(y)[c0 + c];
      for (std::size_t y = 0; y < n; ++y) {
        if (y + radius < n) {
          const float* add = in.row(y + radius) + c0;
          for (std::size_t c = 0; c < width; ++c) sums[c] += add[c];
          ++count;
        }
        const float divisor = static_cast<float>(count);
        float* target = out.row(y) + c0;
        for (std::size_t c = 0; c < width; ++c) target[c] = sums[c] / divisor;
        if (y >= radius) {
          const float* drop = in.row(y - radius) + c0;
          for (std::size_t c = 0; c < width; ++c) sums[c] -= drop[c];
          --count;
        }
      }
    }
  });
}

// Clamped convolution of every row: out[x] = Σ_j w[j] × row[clamp(x + j − half)], j ascending. The row
// is padded by replication once so the inner loop runs over contiguous taps.
FloatGrid convolve_rows_clamped(FloatGridView in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.rows, in.cols);
  const std::size_t width = in.cols;
  const std::size_t tail = taps.size() > half ? taps.size() - 1 - half : 0;
  grid_for_each_row_run(in.rows, 4, [&](std::size_t r0, std::size_t r1) {
    std::vector<float> padded(half + width + tail);
    std::vector<float> gathered;
    for (std::size_t y = r0; y < r1; ++y) {
      const float* source = mask_view_row(in, y, gathered);
      std::fill_n(padded.begin(), half, source[0]);
      std::copy_n(source, width, padded.begin() + static_cast<std::ptrdiff_t>(half));
      std::fill_n(padded.begin() + static_cast<std::ptrdiff_t>(half + width), tail, source[width - 1]);
      float* target = out.row(y);
      for (std::size_t j = 0; j < taps.size(); ++j) {
        const float w = taps[j];
        const float* line = padded.data() + j;
        for (std::size_t x = 0; x < width; ++x) target[x] += w * line[x];
      }
    }
  });
  return out;
}

// Clamped convolution down every column, output row by output row: each adds its window of input rows
// (taps in ascending order) across the full width, which stays in the first-level cache. Runs of rows share
// most of their windows in the second-level cache.
FloatGrid convolve_columns_clamped(const FloatGrid& in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.rows, in.cols);
  grid_for_each_row_run(in.rows, kGaussianRowRun, [&](std::size_t r0, std::size_t r1) {
    for (std::size_t y = r0; y < r1; ++y) {
      float* target = out.row(y);
      for (std::size_t j = 0; j < taps.size(); ++j) {
        const std::size_t reach = y + j;
        const std::size_t sourceRow = reach < half ? 0 : std::min(reach - half, in.rows - 1);
        const float w = taps[j];
        const float* source = in.row(sourceRow);
        for (std::size_t x = 0; x < in.cols; ++x) target[x] += w * source[x];
      }
    }
  });
  return out;
}

FloatGrid separable_clamped_convolution(FloatGridView grid, const std::vector<float>& taps, std::size_t half) {
  return convolve_columns_clamped(convolve_rows_clamped(grid, taps, half), taps, half);
}

std::vector<float> gaussian_blur_mask_taps(std::size_t size, float sigma) {
  const std::size_t length = size | 1;
  return gaussian_mask_taps(length, size / 2, gaussian_mask_sigma(length, sigma));
}

// The van Herk / Gil-Werman running maximum: the line, padded with h zeros at both ends, is cut into blocks
// of w = 2h + 1 samples; prefix[j] is the maximum from j's block start to j, suffix[j] from j to its block
// end, and every window [i, i + 2h] of the padded line is max(suffix[i], prefix[i + 2h]). Three
// comparisons a sample whatever the size. Samples are floored at 0 on the way in (a NaN never wins the
// comparison), so the zero padding stands for the clipped window and the floor of the result.
float mask_floor_at_zero(float v) { return v > 0.0f ? v : 0.0f; }

FloatGrid dilate_rows(FloatGridView in, std::size_t h) {
  FloatGrid out(in.rows, in.cols);
  const std::size_t w = 2 * h + 1;
  const std::size_t n = in.cols;
  const std::size_t padded = (n + 2 * h + w - 1) / w * w;
  grid_for_each_row_run(in.rows, 4, [&](std::size_t r0, std::size_t r1) {
    std::vector<float> line(padded, 0.0f);
    std::vector<float> prefix(padded);
    std::vector<float> suffix(padded);
    std::vector<float> gathered;
    for (std::size_t y = r0; y < r1; ++y) {
      const float* source = mask_view_row(in, y, gathered);
      for (std::size_t x = 0; x < n; ++x) line[h + x] = mask_floor_at_zero(source[x]);
      for (std::size_t block = 0; block < padded; block += w) {
        float up = 0.0f;
        float down = 0.0f;
        for (std::size_t t = 0; t < w; ++t) {
          up = std::max(up, line[block + t]);
          prefix[block + t] = up;
          down = std::max(down, line[block + w - 1 - t]);
          suffix[block + w - 1 - t] = down;
        }
      }
      float* target = out.row(y);
      for (std::size_t x = 0; x < n; ++x) target[x] = std::max(suffix[x], prefix[x + 2 * h]);
    }
  });
  return out;
}

// The same maximum down the columns of rows that are already floored, whole rows at a time. One task
// takes w output rows [k·w, k·w + w) of the padded index: their windows need the suffix rows of block k and
// the prefix rows of block k + 1, which grow one input row per output row.
FloatGrid dilate_columns(const FloatGrid& in, std::size_t h) {
  FloatGrid out(in.rows, in.cols);
  const std::size_t w = 2 * h + 1;
  const std::size_t width = in.cols;
  // Padded row j is input row j − h, or zeros outside the grid.
  const auto paddedRow = [&](std::size_t j) -> const float* {
    return j >= h && j - h < in.rows ? in.row(j - h) : nullptr;
  };
  const std::size_t blocks = (in.rows + w - 1) / w;
  grid_for_each_row_run(blocks, 1, [&](std::size_t k0, std::size_t k1) {
    std::vector<float> suffix(w * width);
    std::vector<float> prefix(width);
    for (std::size_t k = k0; k < k1; ++k) {
      const std::size_t first = k * w;
      for (std::size_t t = w; t-- > 0;) {
        float* down = suffix.data() + t * width;
        const float* below = t + 1 < w ? down + width : nullptr;
        const float* source = paddedRow(first + t);
        if (below == nullptr) {
          if (source == nullptr) std::fill_n(down, width, 0.0f);
          else std::copy_n(source, width, down);
        } else if (source == nullptr) {
          std::copy_n(below, width, down);
        } else {
          for (std::size_t x = 0; x < width; ++x) down[x] = std::max(below[x], source[x]);
        }
      }
      std::fill(prefix.begin(), prefix.end(), 0.0f);
      for (std::size_t t = 0; t < w && first + t < in.rows; ++t) {
        float* target = out.row(first + t);
        const float* down = suffix.data() + t * width;
        if (t == 0) {
          std::copy_n(down, width, target);
          continue;
        }
        if (const float* source = paddedRow(first + w + t - 1)) {
          for (std::size_t x = 0; x < width; ++x) prefix[x] = std::max(prefix[x], source[x]);
        }
        for (std::size_t x = 0; x < width; ++x) target[x] = std::max(down[x], prefix[x]);
      }
    }
  });
  return out;
}

}  // namespace

FloatGrid box_blur_mask(FloatGridView grid, std::size_t size) {
  const std::size_t radius = size - size % 2;
  if (radius == 0 || grid.empty()) return to_dense_grid(grid);
  FloatGrid horizontal(grid.rows, grid.cols);
  FloatGrid current(grid.rows, grid.cols);
  box_mean_rows(grid, horizontal, radius);
  box_mean_columns(horizontal, current, radius);
  for (int iteration = 1; iteration < 3; ++iteration) {
    box_mean_rows(current, horizontal, radius);
    box_mean_columns(horizontal, current, radius);
  }
  return current;
}

std::vector<float> gaussian_mask_taps(std::size_t count, std::size_t half, float sigma) {
  std::vector<float> taps(count);
  float total = 0.0f;
  for (std::size_t j = 0; j < count; ++j) {
    const auto offset = static_cast<std::int64_t>(j) - static_cast<std::int64_t>(half);
    taps[j] = std::exp(-static_cast<float>(offset * offset) / ((sigma + sigma) * sigma));
    total += taps[j];
  }
  for (float& w : taps) w /= total;
  return taps;
}

float gaussian_mask_sigma(std::size_t length, float sigma) {
  if (sigma > 0.0f) return sigma;
  return ((static_cast<float>(length) - 1.0f) * 0.5f - 1.0f) * 0.3f + 0.8f;
}

FloatGrid gaussian_blur_by_size(FloatGridView grid, std::size_t size) {
  if (grid.empty() || size == 0) return to_dense_grid(grid);
  const float sigma = static_cast<float>(size) / 6.0f;
  return separable_clamped_convolution(grid, gaussian_mask_taps(size, size / 2, sigma), size / 2);
}

FloatGrid dilate_mask(FloatGridView grid, std::size_t size) {
  if (grid.empty()) return to_dense_grid(grid);
  return dilate_columns(dilate_rows(grid, size / 2), size / 2);
}

FloatGrid gaussian_blur_mask_direct(FloatGridView grid, std::size_t size, float sigma) {
  if (grid.empty()) return to_dense_grid(grid);
  return separable_clamped_convolution(grid, gaussian_blur_mask_taps(size, sigma), size / 2);
}

FloatGrid gaussian_blur_mask_transform(FloatGridView grid, std::size_t size, float sigma) {
  if (grid.empty()) return to_dense_grid(grid);
  const std::vector<float> taps = gaussian_blur_mask_taps(size, sigma);
  // The row results land transposed, so the second call filters the columns and turns them back.
  return correlate_rows_into_transpose(correlate_rows_into_transpose(grid, taps, size / 2), taps, size / 2);
}

FloatGrid gaussian_blur_mask(FloatGridView grid, std::size_t size, float sigma) {
  return size <= 63 ? gaussian_blur_mask_direct(grid, size, sigma) : gaussian_blur_mask_transform(grid, size, sigma);
}

}  // namespace engine
