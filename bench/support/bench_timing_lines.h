// The engine's own timing lines ("… label: 812 ms …") of some modules, collected while an object lives, so
// that a benchmark can report the split an operation logs about itself. The engine log must be installed.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct TimingLine {
  std::string label;  // the message without its figure
  double ms = 0;      // the figure before the message's first " ms"
};

class TimingLines {
 public:
  // Keeps the lines of the modules whose message starts with `prefix` and states one figure in milliseconds.
  TimingLines(const std::vector<std::string_view>& modules, std::string prefix);
  ~TimingLines();
  TimingLines(const TimingLines&) = delete;
  TimingLines& operator=(const TimingLines&) = delete;

  // The lines kept so far, in order, and forgets them.
  std::vector<TimingLine> take();

 private:
  void keep(std::string_view line);

  std::vector<std::string> module_markers_;
  std::string prefix_;
  std::mutex mutex_;
  std::vector<TimingLine> lines_;
  uint64_t observer_id_ = 0;
};

// Per label, the median over runs of the figure it had in each run (labels in the first run's order; a label
// missing from a run counts only the runs it is in).
std::vector<TimingLine> median_timing_lines(const std::vector<std::vector<TimingLine>>& runs);

// Prints "  name  median ms  (range min to max)" of one figure's runs; `ms` must not be empty.
void print_median_and_range(const char* name, const std::vector<double>& ms);

// Prints each line as "    label  ms  (share of `total_ms`)", below the figure they split.
void print_timing_lines(const std::vector<TimingLine>& lines, double total_ms);

}  // namespace bench
