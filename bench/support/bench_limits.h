// A figure beside the limit it must keep, and the machine's load beside it: the benchmarks share a busy machine.
#pragma once

#include <string>

namespace bench {

// Prints "  name: value unit, limit at most limit unit: met" (or "not met").
void print_limit(const std::string& name, double value, double limit, const char* unit);

// The 1, 5 and 15 minute load averages, "load 3.1 2.8 2.5", or "load unknown".
std::string machine_load();

}  // namespace bench
