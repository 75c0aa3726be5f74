// Correlation of every row of a grid with a long symmetric kernel through OpenCV's complex
// DFT, lines edge-replicated: out[x] = Σ_j w[j] × line[clamp(x + j − half)], j = 0 … 2·half. Equal to the
// clamped direct convolution within float error, at O(log N) per sample instead of one multiply-add per tap.
#pragma once

#include <cstddef>
#include <vector>

#include "image/float_grid.h"

namespace engine {

// How a line of `length` samples is cut for overlap-save: blocks of `blockLength` padded samples, each
// giving `step` = blockLength − 2·half outputs, `blocks` of them covering the line.
struct LineCorrelationPlan {
  std::size_t blockLength = 0;
  std::size_t step = 0;
  std::size_t blocks = 0;
};

// The block length among OpenCV's fast DFT lengths that needs the least transform work for the line.
LineCorrelationPlan plan_line_correlation(std::size_t length, std::size_t half);

// The rows of `in` correlated, written as the columns of the result (in.cols × in.rows): applied twice,
// rows then columns. `taps` holds 2·half + 1 weights, symmetric about tap `half`. `in` must not be empty.
FloatGrid correlate_rows_into_transpose(FloatGridView in, const std::vector<float>& taps, std::size_t half);

}  // namespace engine
