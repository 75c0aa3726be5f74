// Window means over ± radius clipped to the plane, for several planes at once, with the doubles of the
// summed-area table in grading_filter_kernels.h: each row's prefix sums taken left to right, the rows added
// down each column, and the window's four corners combined and divided as box_mean_row does. The table is
// formed a band of columns at a time in a ring of rows that stays in the cache, so it never goes to memory;
// the planes are read through a function, so a caller forms its inputs as they are read and takes the
// means as they are formed, without planes of its own in between.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/grid_parallel.h"

namespace engine {

namespace banded_box_detail {

// Output columns a band: with a window margin on either side, the ring of a band stays within the cache
// of one core for the radii of a preview-sized map.
inline constexpr std::size_t kBandColumns = 64;
// Every this many columns a row's prefix sum is kept by the first pass, so that a band resumes the row's
// sum where its columns begin, with the same additions as a sum from the row's start.
inline constexpr std::size_t kStopColumns = 16;

}  // namespace banded_box_detail

// source(i) gives the K values of element i (row-major, width × height); sink(i, means) takes the K window
// means of element i, each exactly what box_mean_integral gives for that plane. Every element reaches the
// sink once; rows and bands run in parallel. width and height are at least 1.
template <std::size_t K, class Source, class Sink>
void banded_box_means(uint32_t width, uint32_t height, uint32_t radius, const Source& source, const Sink& sink) {
  using banded_box_detail::kBandColumns;
  using banded_box_detail::kStopColumns;
  const std::size_t w = width;
  const std::size_t h = height;
  const int64_t r = radius;
  // The prefix sums of each row at columns 0, kStopColumns, 2·kStopColumns, …: stops[(y·stop_count + s)·K + k].
  const std::size_t stop_count = w / kStopColumns + 1;
  const auto stops = std::make_unique_for_overwrite<double[]>(h * stop_count * K);
  grid_for_each_row(h, [&](std::size_t y) {
    std::array<double, K> sums{};
    double* row_stops = stops.get() + y * stop_count * K;
    for (std::size_t k = 0; k < K; ++k) row_stops[k] = 0.0;
    for (std::size_t x = 0; x < w; ++x) {
      const std::array<float, K> values = source(y * w + x);
      for (std::size_t k = 0; k < K; ++k) sums[k] += static_cast<double>(values[k]);
      if ((x + 1) % kStopColumns == 0) {
        for (std::size_t k = 0; k < K; ++k) row_stops[(x + 1) / kStopColumns * K + k] = sums[k];
      }
    }
  });

  // The ring holds table rows y0 .. y1 + 1 of the window of an output row, at most 2·radius + 2 of them.
  const std::size_t ring_rows = std::min<std::size_t>(2 * std::size_t{radius} + 2, h + 1);
  const std::size_t bands = (w + kBandColumns - 1) / kBandColumns;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, bands, 1), [&](const tbb::blocked_range<std::size_t>& run) {
    const std::size_t widest = std::min(kBandColumns + 2 * std::size_t{radius} + kStopColumns + 2, w + 1);
    const auto ring = std::make_unique_for_overwrite<double[]>(ring_rows * widest * K);
    for (std::size_t band = run.begin(); band != run.end(); ++band) {
      const auto c0 = static_cast<int64_t>(band * kBandColumns);
      const auto c1 = static_cast<int64_t>(std::min(w, (band + 1) * kBandColumns));
      // Table columns first .. last: every window corner of the band's outputs.
      const int64_t first = std::max<int64_t>(c0 - r, 0) / int64_t{kStopColumns} * int64_t{kStopColumns};
      const int64_t last = std::min<int64_t>(c1 - 1 + r, int64_t(w) - 1) + 1;
      const auto columns = static_cast<std::size_t>(last - first + 1);
      const auto slot = [&](std::size_t table_row) { return ring.get() + table_row % ring_rows * columns * K; };
      // Table row 0 is zero; row j adds map row j − 1's prefixes to row j − 1, as the column pass does.
      std::fill_n(slot(0), columns * K, 0.0);
      std::size_t formed = 0;
      const auto form_row = [&](std::size_t j) {
        double* row = slot(j);
        const std::size_t y = j - 1;
        std::array<double, K> sums;
        const double* resume = stops.get() + (y * stop_count + static_cast<std::size_t>(first) / kStopColumns) * K;
        for (std::size_t k = 0; k < K; ++k) sums[k] = resume[k];
        for (std::size_t k = 0; k < K; ++k) row[k] = sums[k];
        for (std::size_t c = 1; c < columns; ++c) {
          const std::array<float, K> values = source(y * w + static_cast<std::size_t>(first) + c - 1);
          for (std::size_t k = 0; k < K; ++k) {
            sums[k] += static_cast<double>(values[k]);
            row[c * K + k] = sums[k];
          }
        }
        if (j > 1) {
          const double* above = slot(j - 1);
          for (std::size_t c = 0; c < columns * K; ++c) row[c] += above[c];
        }
      };
      for (int64_t y = 0; y < int64_t(h); ++y) {
        const int64_t y0 = std::max<int64_t>(y - r, 0);
        const int64_t y1 = std::min<int64_t>(y + r, int64_t(h) - 1);
        while (formed < static_cast<std::size_t>(y1 + 1)) form_row(++formed);
        const double* top = slot(static_cast<std::size_t>(y0));
        const double* bottom = slot(static_cast<std::size_t>(y1 + 1));
        const auto rows = static_cast<double>(y1 - y0 + 1);
        for (int64_t x = c0; x < c1; ++x) {
          const int64_t x0 = std::max<int64_t>(x - r, 0) - first;
          const int64_t x1 = std::min<int64_t>(x + r, int64_t(w) - 1) + 1 - first;
          const auto area = static_cast<double>(x1 - x0) * rows;
          std::array<float, K> means;
          for (std::size_t k = 0; k < K; ++k) {
            const double sum = bottom[x1 * K + k] - top[x1 * K + k] - bottom[x0 * K + k] + top[x0 * K + k];
            means[k] = static_cast<float>(sum / area);
          }
          sink(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x), means);
        }
      }
    }
  });
}

}  // namespace engine
