// A loop's share of the work it hands out, checked against its limit, and the machine's load: the benchmarks
// share a busy machine.
#pragma once

#include <string>
#include <vector>

#include "support/bench_verdicts.h"

namespace bench {

// Prints the figures of a loop's own time per item and of the work it hands each item to (milliseconds), then
// the loop's share of that work (the medians') in percent, to four places, and checks it against its limit.
void print_share_limit(const char* loopName, const std::vector<double>& loopMs, const char* workName,
                       const std::vector<double>& workMs, double limitPercent, Verdicts& verdicts);

// The 1, 5 and 15 minute load averages, "load 3.1 2.8 2.5", or "load unknown".
std::string machine_load();

}  // namespace bench
