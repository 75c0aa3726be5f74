#include "image/line_correlation.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "image/grid_parallel.h"

namespace engine {
namespace {

// Line pairs per task: enough blocks for one DFT call to pay for its set-up, few enough that the task's
// blocks stay in the second-level cache.
constexpr std::size_t kPairsPerTask = 8;

// The kernel centred on sample 0 of a block (tap half + d at d mod N) is real and even, so its spectrum is
// real: the product with a block's spectrum is a scaling of both parts of every bin. The inverse transform's
// 1 / N is folded in. Each bin's factor appears twice, for the real and the imaginary part.
std::vector<float> centred_kernel_spectrum(const std::vector<float>& taps, std::size_t half, std::size_t n) {
  cv::Mat kernel = cv::Mat::zeros(1, static_cast<int>(n), CV_64FC2);
  auto* samples = kernel.ptr<cv::Vec2d>(0);
  samples[0][0] = taps[half];
  for (std::size_t d = 1; d <= half; ++d) {
    samples[d][0] = taps[half + d];
    samples[n - d][0] = taps[half - d];
  }
  cv::Mat spectrum;
  cv::dft(kernel, spectrum, cv::DFT_COMPLEX_OUTPUT);
  const auto* bins = spectrum.ptr<cv::Vec2d>(0);
  std::vector<float> factors(2 * n);
  for (std::size_t u = 0; u < n; ++u) {
    const auto factor = static_cast<float>(bins[u][0] / static_cast<double>(n));
    factors[2 * u] = factor;
    factors[2 * u + 1] = factor;
  }
  return factors;
}

// Pair p's line within a task's scratch: row p − first of a matrix of `pitch` samples, from sample 0.
struct PairLines {
  cv::Vec2f* data;
  std::size_t first;
  std::size_t pitch;
  cv::Vec2f* operator()(std::size_t p) const { return data + (p - first) * pitch; }
};

// Overlap-save correlation of `pairCount` pairs of real lines of `length` samples. Each pair travels as
// one complex line, the first line in the real parts and the second in the imaginary parts; the kernel is
// real, so the two come back apart. load(p0, p1, lines) writes samples 0 … length − 1 of pairs p0 … p1 − 1
// as cv::Vec2f; store(p0, p1, lines) takes their results the same way. Every pair is computed the same
// way whatever task it falls in.
template <class Load, class Store>
void correlate_line_pairs(std::size_t pairCount, std::size_t length, const std::vector<float>& taps, std::size_t half,
                          Load&& load, Store&& store) {
  const LineCorrelationPlan plan = plan_line_correlation(length, half);
  const std::vector<float> factors = centred_kernel_spectrum(taps, half, plan.blockLength);
  const std::size_t n = plan.blockLength;
  const std::size_t pitch = plan.blocks * plan.step + 2 * half;
  grid_for_each_row_run(pairCount, kPairsPerTask, [&](std::size_t p0, std::size_t p1) {
    const auto scratch = std::make_unique_for_overwrite<cv::Vec2f[]>((p1 - p0) * pitch);
    cv::Mat blocks(static_cast<int>((p1 - p0) * plan.blocks), static_cast<int>(n), CV_32FC2);
    const auto blockOf = [&](std::size_t p, std::size_t k) {
      return blocks.ptr<cv::Vec2f>(static_cast<int>((p - p0) * plan.blocks + k));
    };
    // Padded sample m of a pair is its line sample clamp(m − half): the direct path's edge replication.
    load(p0, p1, PairLines{scratch.get() + half, p0, pitch});
    for (std::size_t p = p0; p < p1; ++p) {
      cv::Vec2f* padded = scratch.get() + (p - p0) * pitch;
      std::fill_n(padded, half, padded[half]);
      std::fill(padded + half + length, padded + pitch, padded[half + length - 1]);
      for (std::size_t k = 0; k < plan.blocks; ++k) std::copy_n(padded + k * plan.step, n, blockOf(p, k));
    }
    cv::dft(blocks, blocks, cv::DFT_ROWS | cv::DFT_COMPLEX_OUTPUT);
    for (int row = 0; row < blocks.rows; ++row) {
      float* bins = blocks.ptr<float>(row);
      for (std::size_t i = 0; i < 2 * n; ++i) bins[i] *= factors[i];
    }
    cv::dft(blocks, blocks, cv::DFT_ROWS | cv::DFT_INVERSE | cv::DFT_COMPLEX_OUTPUT);
    // Block k's samples half … half + step − 1 are outputs k·step onwards; the last block may run past the
    // line. The results go where the padded lines were.
    for (std::size_t p = p0; p < p1; ++p) {
      cv::Vec2f* results = scratch.get() + (p - p0) * pitch;
      for (std::size_t k = 0; k < plan.blocks; ++k) {
        const std::size_t begin = k * plan.step;
        std::copy_n(blockOf(p, k) + half, std::min(plan.step, length - begin), results + begin);
      }
    }
    store(p0, p1, PairLines{scratch.get(), p0, pitch});
  });
}

}  // namespace

LineCorrelationPlan plan_line_correlation(std::size_t length, std::size_t half) {
  // Transform work grows as N log N per block. Candidates are OpenCV's fast lengths with a factor 4 (the
  // others run markedly slower per sample), from the shortest that gives at least 2·half + 1 outputs a
  // block up to the first that holds the whole padded line in one block.
  const std::size_t padded = length + 2 * half;
  LineCorrelationPlan best;
  double bestWork = std::numeric_limits<double>::infinity();
  for (auto n = static_cast<std::size_t>(cv::getOptimalDFTSize(static_cast<int>(std::min(4 * half + 1, padded))));;
       n = static_cast<std::size_t>(cv::getOptimalDFTSize(static_cast<int>(n + 1)))) {
    if (n % 4 != 0) continue;
    const std::size_t step = n - 2 * half;
    const std::size_t blocks = (length + step - 1) / step;
    const double work = static_cast<double>(blocks * n) * std::log2(static_cast<double>(n));
    if (work < bestWork) {
      bestWork = work;
      best = {n, step, blocks};
    }
    if (n >= padded) return best;
  }
}

FloatGrid correlate_rows_into_transpose(FloatGridView in, const std::vector<float>& taps, std::size_t half) {
  FloatGrid out(in.cols, in.rows);
  // An odd last row is paired with itself and its second result dropped. A task's pairs are neighbouring
  // columns of the output, so it writes them an output row at a time.
  correlate_line_pairs(
      (in.rows + 1) / 2, in.cols, taps, half,
      [&](std::size_t p0, std::size_t p1, PairLines lines) {
        for (std::size_t p = p0; p < p1; ++p) {
          const float* a = in.data + static_cast<std::ptrdiff_t>(2 * p) * in.rowStride;
          const float* b = in.data + static_cast<std::ptrdiff_t>(std::min(2 * p + 1, in.rows - 1)) * in.rowStride;
          cv::Vec2f* line = lines(p);
          for (std::size_t i = 0; i < in.cols; ++i) {
            const auto offset = static_cast<std::ptrdiff_t>(i) * in.colStride;
            line[i] = cv::Vec2f(a[offset], b[offset]);
          }
        }
      },
      [&](std::size_t p0, std::size_t p1, PairLines lines) {
        const bool lastUnpaired = 2 * p1 > in.rows;
        const std::size_t fullPairs = lastUnpaired ? p1 - 1 : p1;
        for (std::size_t x = 0; x < in.cols; ++x) {
          float* target = out.row(x);
          for (std::size_t p = p0; p < fullPairs; ++p) {
            target[2 * p] = lines(p)[x][0];
            target[2 * p + 1] = lines(p)[x][1];
          }
          if (lastUnpaired) target[2 * fullPairs] = lines(fullPairs)[x][0];
        }
      });
  return out;
}

}  // namespace engine
