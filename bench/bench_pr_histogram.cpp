// The retouch preview's histogram of one 2000 × 1500 engine frame (every pixel's R, G and B counted) beside
// one plain pass summing the same bytes. Limit: at most 2×, ratio of the paired rounds.
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include "portrait_retouch/page/preview/pr_histogram.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr std::size_t kWidth = 2000;
constexpr std::size_t kHeight = 1500;
constexpr int kRounds = 25;

}  // namespace

int main() {
  std::vector<uchar> frame(kWidth * kHeight * 4);
  std::mt19937 random(7);
  for (uchar& byte : frame) byte = static_cast<uchar>(random());
  volatile std::uint64_t sink = 0;
  const auto rounds = bench::time_alternating_rounds_ms(
      kRounds,
      [&] {
        std::uint64_t sum = 0;
        for (const uchar byte : frame) sum += byte;
        sink = sink + sum;
      },
      [&] {
        const PrHistogramData counted = prComputeHistogramSync(frame.data(), kWidth * kHeight);
        sink = sink + counted.red[0];
      });
  bench::print_figures("plain byte sum", bench::figures_of(rounds.first_ms));
  bench::print_figures("histogram", bench::figures_of(rounds.second_ms));
  const bench::Figures ratio = bench::paired_ratios(rounds);
  std::printf("histogram / plain pass  %.2f  (%.2f to %.2f)\n", ratio.median, ratio.low, ratio.high);
  bench::Verdicts verdicts;
  verdicts.at_most("histogram / plain pass, median of the rounds", ratio.median, 2.0, "x");
  return verdicts.finish();
}
