#include "support/bench_limits.h"

#include <cstdio>
#include <fstream>

namespace bench {

void print_limit(const std::string& name, double value, double limit, const char* unit) {
  std::printf("  %s: %.2f %s, limit at most %.2f %s: %s (%s)\n", name.c_str(), value, unit, limit, unit,
              value <= limit ? "met" : "not met", machine_load().c_str());
}

std::string machine_load() {
  std::ifstream file("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(file >> one >> five >> fifteen)) return "load unknown";
  char line[64];
  std::snprintf(line, sizeof line, "load %.2f %.2f %.2f", one, five, fifteen);
  return line;
}

}  // namespace bench
