#include "image/mask_utils.h"

#include <opencv2/core.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// fn(first, last) over chunks of [0, count); each line is written by exactly one chunk.
template <class Fn>
void mask_for_line_chunks(std::size_t count, std::size_t grain, Fn&& fn) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, grain),
                    [&](const tbb::blocked_range<std::size_t>& range) { fn(range.begin(), range.end()); });
}

// One box-mean pass over a line with a running sum; windows shrink at both ends.
void box_mean_line(const float* in, std::ptrdiff_t inStep, float* out, std::ptrdiff_t outStep, std::size_t n,
                   std::size_t radius) {
  float sum = 0.0f;
  std::size_t count = std::min(n, radius);
  for (std::size_t i = 0; i < count; ++i) sum += in[static_cast<std::ptrdiff_t>(i) * inStep];
  for (std::size_t i = 0; i < n; ++i) {
    if (i + radius < n) {
      sum += in[static_cast<std::ptrdiff_t>(i + radius) * inStep];
      ++count;
    }
    out[static_cast<std::ptrdiff_t>(i) * outStep] = sum / static_cast<float>(count);
    if (i >= radius) {
      sum -= in[static_cast<std::ptrdiff_t>(i - radius) * inStep];
      --count;
    }
  }
}

// The column pass of the box mean, a band of columns at a time so rows are read in memory order. Every
// column keeps its own running sum exactly as box_mean_line would; the count is the same for all.
void box_mean_columns(const FloatGrid& in, FloatGrid& out, std::size_t radius) {
  const std::size_t n = in.rows;
  mask_for_line_chunks(in.cols, 64, [&](std::size_t c0, std::size_t c1) {
    const std::size_t width = c1 - c0;
    std::vector<float> sums(width, 0.0f);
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
  });
}

// Clamped convolution of every row: out[x] = Σ_j w[j] × row[clamp(x + j − half)], j ascending. The row
// is padded by replication once so the inner loop runs over contiguous taps.
FloatGrid convolve_rows_clamped(const FloatGrid& in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.rows, in.cols);
  const std::size_t width = in.cols;
  const std::size_t tail = taps.size() > half ? taps.size() - 1 - half : 0;
  mask_for_line_chunks(in.rows, 4, [&](std::size_t r0, std::size_t r1) {
    std::vector<float> padded(half + width + tail);
    for (std::size_t y = r0; y < r1; ++y) {
      const float* source = in.row(y);
      std::fill_n(padded.begin(), half, source[0]);
      std::copy_n(source, width, padded.begin() + static_cast<std::ptrdiff_t>(half));
      std::fill_n(padded.begin() + static_cast<std::ptrdiff_t>(half + width), tail, source[width - 1]);
      float* target = out.row(y);
      std::fill_n(target, width, 0.0f);
      for (std::size_t j = 0; j < taps.size(); ++j) {
        const float w = taps[j];
        const float* line = padded.data() + j;
        for (std::size_t x = 0; x < width; ++x) target[x] += w * line[x];
      }
    }
  });
  return out;
}

// Clamped convolution down every column, computed row by row from the rows of the input.
FloatGrid convolve_columns_clamped(const FloatGrid& in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.rows, in.cols);
  const auto lastRow = static_cast<std::int32_t>(in.rows) - 1;
  mask_for_line_chunks(in.rows, 4, [&](std::size_t r0, std::size_t r1) {
    for (std::size_t y = r0; y < r1; ++y) {
      float* target = out.row(y);
      for (std::size_t j = 0; j < taps.size(); ++j) {
        const std::int32_t sourceRow =
            std::clamp(static_cast<std::int32_t>(y) + static_cast<std::int32_t>(j) - static_cast<std::int32_t>(half),
                       0, lastRow);
        const float w = taps[j];
        const float* source = in.row(static_cast<std::size_t>(sourceRow));
        for (std::size_t x = 0; x < in.cols; ++x) target[x] += w * source[x];
      }
    }
  });
  return out;
}

FloatGrid separable_clamped_convolution(FloatGridView grid, const std::vector<float>& taps, std::size_t half) {
  const FloatGrid rowsDone = convolve_rows_clamped(to_dense_grid(grid), taps, half);
  return convolve_columns_clamped(rowsDone, taps, half);
}

FloatGrid transpose_grid(const FloatGrid& in) {
  FloatGrid out(in.cols, in.rows);
  mask_for_line_chunks(in.cols, 16, [&](std::size_t c0, std::size_t c1) {
    for (std::size_t y = 0; y < in.rows; ++y)
      for (std::size_t x = c0; x < c1; ++x) out.at(x, y) = in.at(y, x);
  });
  return out;
}

std::size_t smallest_power_of_two_at_least(std::size_t value) {
  std::size_t n = 1;
  while (n < value) n <<= 1;
  return n;
}

// FFT correlation of every edge-replicated row with the kernel: the same sums as the clamped
// convolution (the kernel is symmetric) in O(N log N) per row.
FloatGrid correlate_rows_by_transform(const FloatGrid& in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.rows, in.cols);
  const std::size_t width = in.cols;
  const int n = static_cast<int>(smallest_power_of_two_at_least(width + 2 * half + taps.size() - 1));
  cv::Mat kernelLine = cv::Mat::zeros(1, n, CV_32FC2);
  for (std::size_t j = 0; j < taps.size(); ++j) kernelLine.at<cv::Vec2f>(0, static_cast<int>(j))[0] = taps[j];
  cv::Mat kernelSpectrum;
  cv::dft(kernelLine, kernelSpectrum, cv::DFT_COMPLEX_OUTPUT);
  const float scale = 1.0f / static_cast<float>(n);
  mask_for_line_chunks(in.rows, 4, [&](std::size_t r0, std::size_t r1) {
    cv::Mat line(1, n, CV_32FC2);
    cv::Mat spectrum;
    cv::Mat product;
    cv::Mat result;
    for (std::size_t y = r0; y < r1; ++y) {
      const float* source = in.row(y);
      auto* samples = line.ptr<cv::Vec2f>(0);
      std::size_t k = 0;
      for (std::size_t i = 0; i < half; ++i) samples[k++] = cv::Vec2f(source[0], 0.0f);
      for (std::size_t i = 0; i < width; ++i) samples[k++] = cv::Vec2f(source[i], 0.0f);
      for (std::size_t i = 0; i < half; ++i) samples[k++] = cv::Vec2f(source[width - 1], 0.0f);
      for (; k < static_cast<std::size_t>(n); ++k) samples[k] = cv::Vec2f(0.0f, 0.0f);
      cv::dft(line, spectrum, cv::DFT_COMPLEX_OUTPUT);
      cv::mulSpectrums(spectrum, kernelSpectrum, product, 0, true);
      cv::dft(product, result, cv::DFT_INVERSE | cv::DFT_COMPLEX_OUTPUT);
      const auto* values = result.ptr<cv::Vec2f>(0);
      float* target = out.row(y);
      for (std::size_t x = 0; x < width; ++x) target[x] = values[x][0] * scale;
    }
  });
  return out;
}

std::vector<float> gaussian_blur_mask_taps(std::size_t size, float sigma) {
  const std::size_t length = size | 1;
  return gaussian_mask_taps(length, size / 2, gaussian_mask_sigma(length, sigma));
}

// The maximum over [x − h, x + h] of every row, floored at 0; a NaN never wins the comparison.
FloatGrid dilate_rows(const FloatGrid& in, std::size_t h) {
  FloatGrid out(in.rows, in.cols);
  mask_for_line_chunks(in.rows, 4, [&](std::size_t r0, std::size_t r1) {
    for (std::size_t y = r0; y < r1; ++y) {
      const float* source = in.row(y);
      float* target = out.row(y);
      for (std::size_t x = 0; x < in.cols; ++x) {
        const std::size_t first = x > h ? x - h : 0;
        const std::size_t end = std::min(in.cols, x + h + 1);
        float acc = 0.0f;
        for (std::size_t i = first; i < end; ++i) acc = source[i] > acc ? source[i] : acc;
        target[x] = acc;
      }
    }
  });
  return out;
}

FloatGrid dilate_columns(const FloatGrid& in, std::size_t h) {
  FloatGrid out(in.rows, in.cols);
  mask_for_line_chunks(in.rows, 4, [&](std::size_t r0, std::size_t r1) {
    for (std::size_t y = r0; y < r1; ++y) {
      float* target = out.row(y);
      const std::size_t first = y > h ? y - h : 0;
      const std::size_t end = std::min(in.rows, y + h + 1);
      for (std::size_t r = first; r < end; ++r) {
        const float* source = in.row(r);
        for (std::size_t x = 0; x < in.cols; ++x) target[x] = source[x] > target[x] ? source[x] : target[x];
      }
    }
  });
  return out;
}

}  // namespace

FloatGrid box_blur_mask(FloatGridView grid, std::size_t size) {
  const std::size_t radius = size - size % 2;
  FloatGrid current = to_dense_grid(grid);
  if (radius == 0 || current.empty()) return current;
  FloatGrid horizontal(current.rows, current.cols);
  for (int iteration = 0; iteration < 3; ++iteration) {
    mask_for_line_chunks(current.rows, 4, [&](std::size_t r0, std::size_t r1) {
      for (std::size_t y = r0; y < r1; ++y) box_mean_line(current.row(y), 1, horizontal.row(y), 1, current.cols, radius);
    });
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
  return dilate_columns(dilate_rows(to_dense_grid(grid), size / 2), size / 2);
}

FloatGrid gaussian_blur_mask_direct(FloatGridView grid, std::size_t size, float sigma) {
  if (grid.empty()) return to_dense_grid(grid);
  return separable_clamped_convolution(grid, gaussian_blur_mask_taps(size, sigma), size / 2);
}

FloatGrid gaussian_blur_mask_transform(FloatGridView grid, std::size_t size, float sigma) {
  if (grid.empty()) return to_dense_grid(grid);
  const std::vector<float> taps = gaussian_blur_mask_taps(size, sigma);
  const FloatGrid rowsDone = correlate_rows_by_transform(to_dense_grid(grid), taps, size / 2);
  return transpose_grid(correlate_rows_by_transform(transpose_grid(rowsDone), taps, size / 2));
}

FloatGrid gaussian_blur_mask(FloatGridView grid, std::size_t size, float sigma) {
  return size <= 63 ? gaussian_blur_mask_direct(grid, size, sigma) : gaussian_blur_mask_transform(grid, size, sigma);
}

}  // namespace engine
