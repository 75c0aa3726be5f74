// Row loops of the grid filters on the data-parallel pool: each row is handled by one task, so results
// do not depend on the number of threads.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstddef>

namespace engine {

template <class Fn>
void grid_for_each_row(std::size_t rows, Fn&& fn) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, rows, 4), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t row = range.begin(); row != range.end(); ++row) fn(row);
  });
}

// fn(first, last) over runs of at most `grain` rows (or lines, or blocks of them) of [0, rows), for loops that
// keep scratch space per run.
template <class Fn>
void grid_for_each_row_run(std::size_t rows, std::size_t grain, Fn&& fn) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, rows, grain),
                    [&](const tbb::blocked_range<std::size_t>& range) { fn(range.begin(), range.end()); });
}

}  // namespace engine
