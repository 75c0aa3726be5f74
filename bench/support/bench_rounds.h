// Repeated timed runs of one piece of work and the figures taken from them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace bench {

struct BestAndMedian {
  double best;
  double median;
};

// The median and the range of a set of timings.
struct Figures {
  double median;
  double low;
  double high;
};
// `values` must not be empty.
Figures figures_of(std::vector<double> values);
// Prints "name  median … ms  (low to high)" on one line.
void print_figures(const char* name, const Figures& ms);

// The middle value (the upper one of an even count); `values` must not be empty.
double median(std::vector<double> values);

// The median, the 99th percentile and the largest of a set of frame times.
struct Spread {
  double median = 0;
  double p99 = 0;
  double max = 0;
};
// `values` must not be empty.
Spread spread_of(std::vector<double> values);

// Seconds of each of `runs` runs of `body`, in run order.
std::vector<double> run_seconds(int runs, const std::function<void()>& body);
// One warm-up run of `body` outside the figures, then the milliseconds of each of `runs` runs divided by `items`
// (a run's time per item), in run order.
std::vector<double> warm_runs_ms_per_item(int runs, const std::function<void()>& body, int items = 1);

// One warm-up run of `body` outside the figures, then `rounds` timed runs; seconds.
BestAndMedian time_rounds(int rounds, const std::function<void()>& body);
// The same in milliseconds.
BestAndMedian time_rounds_ms(int rounds, const std::function<void()>& body);

// Two pieces of work timed in alternation, one warm-up run each and then `rounds` timed runs each, so that both
// see the same load on a busy machine; milliseconds, `first`'s figures first.
std::pair<BestAndMedian, BestAndMedian> time_alternating_ms(int rounds, const std::function<void()>& first,
                                                             const std::function<void()>& second);

// The milliseconds of each round of the two, in round order.
struct AlternatingRounds {
  std::vector<double> first_ms;
  std::vector<double> second_ms;
};
AlternatingRounds time_alternating_rounds_ms(int rounds, const std::function<void()>& first,
                                             const std::function<void()>& second);
// The figures of second / first taken round by round: a load that changes between rounds moves both runs of a
// round alike, so these vary far less than the ratio of two medians.
Figures paired_ratios(const AlternatingRounds& rounds);

// time_rounds of one memcpy of `values` into a buffer of their size: the floor a pass over them is read against.
BestAndMedian memcpy_rounds(int rounds, const std::vector<float>& values);

}  // namespace bench
