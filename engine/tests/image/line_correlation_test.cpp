/*
 * Compares a block-wise correlation of grid rows, whose output is transposed, with sums computed
 * directly in double precision. Random grids and symmetric random taps go through both, and the
 * results must agree within a small tolerance for short, long and strided lines. The block plan is
 * checked separately, since it decides how a long line is cut. A last test demands identical bits
 * for different thread counts.
 */
#include "image/line_correlation.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "image/mask_test_grids.h"

namespace engine {
namespace {

// A symmetric kernel of uneven weights, so a misplaced or mirrored tap shows.
std::vector<float> symmetric_test_taps(std::size_t half, std::uint32_t seed) {
  std::mt19937 generator(seed);
  // The weights average 1 / (2 × half + 1), so the taps sum to about 1 and outputs stay in the
  // range of the inputs, which keeps one absolute tolerance meaningful. For half 32 each of the 65
  // weights is below about 0.031.
  std::uniform_real_distribution<float> weight(0.0f, 2.0f / static_cast<float>(2 * half + 1));
  std::vector<float> taps(2 * half + 1);
  // One draw fills both mirrored taps; at d = 0 both names mean the centre tap.
  for (std::size_t d = 0; d <= half; ++d) taps[half + d] = taps[half - d] = weight(generator);
  return taps;
}

// out(x, y) = Σ_j w[j] × in(y, clamp(x + j − half)), in double, written from the definition.
FloatGrid reference_rows_into_transpose(FloatGridView in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.cols, in.rows);
  for (std::size_t y = 0; y < in.rows; ++y)
    for (std::size_t x = 0; x < in.cols; ++x) {
      double sum = 0.0;
      for (std::size_t j = 0; j < taps.size(); ++j) {
        // The subtraction needs signed numbers: x = 0, j = 0 and half = 32 give −32, which clamps
        // to sample 0, where an unsigned result would wrap to a huge index.
        const auto reach = static_cast<std::int64_t>(x + j) - static_cast<std::int64_t>(half);
        const auto source = std::clamp<std::int64_t>(reach, 0, static_cast<std::int64_t>(in.cols) - 1);
        sum += static_cast<double>(taps[j]) * in.at(y, static_cast<std::size_t>(source));
      }
      out.at(x, y) = static_cast<float>(sum);
    }
  return out;
}

TEST(LineCorrelationPlan, BlocksOfAFastLengthCoverTheLineAndLongLinesAreCut) {
  struct Case {
    std::size_t length;
    std::size_t half;
    bool cut;  // whether the line needs more than one block
  };
  for (const Case& c : {Case{1, 32, false}, Case{9, 50, false}, Case{70, 32, false}, Case{601, 32, true},
                        Case{1333, 50, true}, Case{2000, 50, true}, Case{6000, 50, true}}) {
    SCOPED_TRACE(::testing::Message() << "length " << c.length << " half " << c.half);
    const LineCorrelationPlan plan = plan_line_correlation(c.length, c.half);
    EXPECT_EQ(plan.blockLength % 4, 0u);
    // Fatal, because the unsigned subtraction in the next check would wrap for a shorter block.
    ASSERT_GT(plan.blockLength, 2 * c.half);
    // A block loses `half` samples at each end to the kernel's reach, so only the remainder yields
    // new outputs.
    EXPECT_EQ(plan.step, plan.blockLength - 2 * c.half);
    EXPECT_GE(plan.blocks * plan.step, c.length);
    // Together with the check above, this fixes `blocks` at length / step rounded up. With a step
    // of 400, a line of 601 needs 2 blocks: 800 covers it and 400 does not.
    EXPECT_LT((plan.blocks - 1) * plan.step, c.length);
    EXPECT_EQ(plan.blocks > 1, c.cut);
  }
}

TEST(LineCorrelation, RowsIntoTransposeMatchTheClampedSumsOnAnyShape) {
  struct Case {
    std::size_t rows;
    std::size_t cols;
    std::size_t half;
  };
  // One sample, one row, odd row counts (a row paired with itself) and rows cut into two, three and more blocks.
  for (const Case& c : {Case{1, 1, 32}, Case{1, 70, 50}, Case{7, 9, 32}, Case{6, 601, 32}, Case{5, 1333, 50},
                        Case{4, 2000, 50}, Case{3, 1001, 32}}) {
    SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.cols << " half " << c.half);
    const FloatGrid grid = mask_test_random_grid(c.rows, c.cols, 29);
    const std::vector<float> taps = symmetric_test_taps(c.half, 31);
    const FloatGrid actual = correlate_rows_into_transpose(grid, taps, c.half);
    const FloatGrid expected = reference_rows_into_transpose(grid, taps, c.half);
    // The shape comes out swapped. It is checked first because the loop indexes both value arrays
    // with one counter and divides by actual.cols to report the position.
    ASSERT_EQ(actual.rows, c.cols);
    ASSERT_EQ(actual.cols, c.rows);
    for (std::size_t i = 0; i < expected.values.size(); ++i)
      ASSERT_NEAR(actual.values[i], expected.values[i], 2e-5f) << "at " << i / actual.cols << ", " << i % actual.cols;
  }
}

TEST(LineCorrelation, StridedViewReadsLikeADenseGrid) {
  const FloatGrid grid = mask_test_random_grid(700, 5, 37);
  // Swapped sizes and strides present the 700 × 5 grid as 5 rows of 700. Neighbouring samples of a
  // view row lie 5 floats apart: view (2, 3) is value 2 + 3 × 5 = 17, which is grid (3, 2).
  const FloatGridView transposed(grid.values.data(), grid.cols, grid.rows, 1, static_cast<std::ptrdiff_t>(grid.cols));
  const std::vector<float> taps = symmetric_test_taps(32, 41);
  const FloatGrid actual = correlate_rows_into_transpose(transposed, taps, 32);
  const FloatGrid expected = reference_rows_into_transpose(transposed, taps, 32);
  ASSERT_EQ(actual.values.size(), expected.values.size());
  for (std::size_t i = 0; i < expected.values.size(); ++i) ASSERT_NEAR(actual.values[i], expected.values[i], 2e-5f);
}

TEST(LineCorrelation, OneAndEightThreadsAgreeBitForBit) {
  // Rows cut into three blocks; the thread count changes how pairs are grouped into tasks and DFT calls.
  const FloatGrid grid = mask_test_random_grid(203, 2000, 43);
  const std::vector<float> taps = symmetric_test_taps(50, 47);
  FloatGrid one;
  FloatGrid eight;
  tbb::task_arena(1).execute([&] { one = correlate_rows_into_transpose(grid, taps, 50); });
  tbb::task_arena(8).execute([&] { eight = correlate_rows_into_transpose(grid, taps, 50); });
  // Exact equality is intended; a tolerance would hide results that depend on how the work was
  // grouped.
  EXPECT_EQ(one.values, eight.values);
}

}  // namespace
}  // namespace engine
