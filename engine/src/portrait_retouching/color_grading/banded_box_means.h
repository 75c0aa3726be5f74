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

// Output columns a band. A band forms the table's columns of its windows' margins too, which its
// neighbours form again, so a wider band repeats less; at this width the ring of a preview-sized map
// (radius 66, two planes) is about 600 KB, near the cache of one core.
inline constexpr std::size_t kBandColumns = 128;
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
  // Rows go in pairs, so that each row's chain of additions runs beside another's.
  const std::size_t stop_count = w / kStopColumns + 1;
  const auto stops = std::make_unique_for_overwrite<double[]>(h * stop_count * K);
  const auto stop_rows = [&]<std::size_t N>(std::size_t y) {
    std::array<std::array<double, K>, N> sums{};
    for (std::size_t n = 0; n < N; ++n) {
      for (std::size_t k = 0; k < K; ++k) stops[(y + n) * stop_count * K + k] = 0.0;
    }
    for (std::size_t x = 0; x < w; ++x) {
      for (std::size_t n = 0; n < N; ++n) {
        const std::array<float, K> values = source((y + n) * w + x);
        for (std::size_t k = 0; k < K; ++k) sums[n][k] += static_cast<double>(values[k]);
      }
      if ((x + 1) % kStopColumns != 0) continue;
      for (std::size_t n = 0; n < N; ++n) {
        for (std::size_t k = 0; k < K; ++k) stops[((y + n) * stop_count + (x + 1) / kStopColumns) * K + k] = sums[n][k];
      }
    }
  };
  grid_for_each_row((h + 1) / 2, [&](std::size_t pair) {
    if (2 * pair + 1 < h) {
      stop_rows.template operator()<2>(2 * pair);
    } else {
      stop_rows.template operator()<1>(2 * pair);
    }
  });

  // The ring holds table rows y0 .. y1 + 2: the window of an output row, at most 2·radius + 2 rows, and the row
  // formed beside its last.
  const std::size_t ring_rows = std::min<std::size_t>(2 * std::size_t{radius} + 3, h + 1);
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
      // Table row 0 is zero; row j adds map row j − 1's prefixes to row j − 1, as the column pass does. A prefix
      // is never −0, so row 1 is map row 0's prefixes themselves. N rows from j are formed in one sweep.
      std::fill_n(slot(0), columns * K, 0.0);
      const auto form_rows = [&]<std::size_t N>(std::size_t j) {
        std::array<double*, N + 1> rows;
        for (std::size_t n = 0; n <= N; ++n) rows[n] = slot(j - 1 + n);
        std::array<std::array<double, K>, N> sums;
        for (std::size_t n = 0; n < N; ++n) {
          const double* resume =
              stops.get() + ((j - 1 + n) * stop_count + static_cast<std::size_t>(first) / kStopColumns) * K;
          for (std::size_t k = 0; k < K; ++k) sums[n][k] = resume[k];
        }
        for (std::size_t c = 0; c < columns; ++c) {
          for (std::size_t n = 0; n < N; ++n) {
            if (c > 0) {
              const std::array<float, K> values = source((j - 1 + n) * w + static_cast<std::size_t>(first) + c - 1);
              for (std::size_t k = 0; k < K; ++k) sums[n][k] += static_cast<double>(values[k]);
            }
            for (std::size_t k = 0; k < K; ++k) rows[n + 1][c * K + k] = sums[n][k] + rows[n][c * K + k];
          }
        }
      };
      std::size_t formed = 0;
      for (int64_t y = 0; y < int64_t(h); ++y) {
        const int64_t y0 = std::max<int64_t>(y - r, 0);
        const int64_t y1 = std::min<int64_t>(y + r, int64_t(h) - 1);
        while (formed < static_cast<std::size_t>(y1 + 1)) {
          if (formed + 2 <= h) {
            form_rows.template operator()<2>(formed + 1);
            formed += 2;
          } else {
            form_rows.template operator()<1>(formed + 1);
            formed += 1;
          }
        }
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
