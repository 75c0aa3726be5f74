/*
 * Runs work repeatedly, times it and reduces the times to a few figures. run_seconds reads the
 * clock, and the other timing functions go through it after an untimed first run of the work. The
 * reducing functions sort a copy of their own, so the caller's values keep their round order,
 * which paired_ratios needs. Where a figure is taken, the number of rounds must be at least 1.
 */
#include "support/bench_rounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/bench_timing.h"

namespace bench {

Figures figures_of(std::vector<double> values) {
  std::ranges::sort(values);
  // 5, 1, 3, 2 sort to 1, 2, 3, 5, which gives median 3, low 1 and high 5.
  return {values[values.size() / 2], values.front(), values.back()};
}

void print_figures(const char* name, const Figures& ms) {
  std::printf("%-62s median %9.3f ms  (%.3f to %.3f)\n", name, ms.median, ms.low, ms.high);
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // The rank is rounded up and then made an index: 250 values give 247.5, rank 248, index 247.
  // Below 100 values this is the largest one.
  const auto p99 = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(values.size()))) - 1;
  return {median(values), values[p99], values.back()};
}

std::vector<double> run_seconds(int runs, const std::function<void()>& body) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body();
    seconds.push_back(seconds_since(start));
  }
  return seconds;
}

std::vector<double> warm_runs_ms_per_item(int runs, const std::function<void()>& body, int items) {
  body();
  std::vector<double> ms;
  for (const double seconds : run_seconds(runs, body)) ms.push_back(seconds * 1000 / items);
  return ms;
}

BestAndMedian time_rounds(int rounds, const std::function<void()>& body) {
  body();
  std::vector<double> seconds = run_seconds(rounds, body);
  std::ranges::sort(seconds);
  return {seconds.front(), seconds[seconds.size() / 2]};
}

BestAndMedian time_rounds_ms(int rounds, const std::function<void()>& body) {
  const BestAndMedian seconds = time_rounds(rounds, body);
  return {seconds.best * 1e3, seconds.median * 1e3};
}

AlternatingRounds time_alternating_rounds_ms(int rounds, const std::function<void()>& first,
                                             const std::function<void()>& second) {
  first();
  second();
  AlternatingRounds timed;
  for (int i = 0; i < rounds; ++i) {
    // One run of each per round, so that entry i of both vectors comes from neighbouring moments.
    timed.first_ms.push_back(run_seconds(1, first).front() * 1e3);
    timed.second_ms.push_back(run_seconds(1, second).front() * 1e3);
  }
  return timed;
}

std::pair<BestAndMedian, BestAndMedian> time_alternating_ms(int rounds, const std::function<void()>& first,
                                                             const std::function<void()>& second) {
  const AlternatingRounds timed = time_alternating_rounds_ms(rounds, first, second);
  const auto figures = [](const std::vector<double>& ms) { return BestAndMedian{*std::ranges::min_element(ms), median(ms)}; };
  return {figures(timed.first_ms), figures(timed.second_ms)};
}

Figures paired_ratios(const AlternatingRounds& rounds) {
  std::vector<double> ratios;
  // Above 1 means the second was slower: 10 ms and 12 ms give 1.2. second_ms needs at least as
  // many entries as first_ms.
  for (size_t i = 0; i < rounds.first_ms.size(); ++i) ratios.push_back(rounds.second_ms[i] / rounds.first_ms[i]);
  return figures_of(std::move(ratios));
}

BestAndMedian memcpy_rounds(int rounds, const std::vector<float>& values) {
  // Allocated and zeroed outside the timed body, so the figures hold the copy alone.
  std::vector<float> target(values.size());
  return time_rounds(rounds, [&] { std::memcpy(target.data(), values.data(), values.size() * sizeof(float)); });
}

}  // namespace bench
