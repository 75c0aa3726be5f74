// A figure beside the limit it must keep, and the machine's load beside it: the benchmarks share a busy machine.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Prints "  name: value unit, limit at most limit unit: met" (or "not met").
void print_limit(const std::string& name, double value, double limit, const char* unit);

// Prints the figures of a loop's own time per item and of the work it hands each item to (milliseconds), then
// the loop's share of that work (the medians') in percent, to four places and against its limit.
void print_share_limit(const char* loopName, const std::vector<double>& loopMs, const char* workName,
                       const std::vector<double>& workMs, double limitPercent);

// The 1, 5 and 15 minute load averages, "load 3.1 2.8 2.5", or "load unknown".
std::string machine_load();

}  // namespace bench
