/*
 * Compares two sets of timings by their medians and reads the system's load averages as context
 * for printed figures.
 */
#include "support/bench_limits.h"

#include <cstdio>
#include <fstream>

#include "support/bench_rounds.h"

namespace bench {

void print_share_limit(const char* loopName, const std::vector<double>& loopMs, const char* workName,
                       const std::vector<double>& workMs, double limitPercent, Verdicts& verdicts) {
  print_figures(loopName, figures_of(loopMs));
  print_figures(workName, figures_of(workMs));
  // Loop times with a median of 0.5 ms against work of 50 ms give 1 %.
  const double sharePercent = 100.0 * median(loopMs) / median(workMs);
  std::printf("  share of the work: %.4f %%\n", sharePercent);
  verdicts.at_most("loop / work", sharePercent, limitPercent, "%");
}

std::string machine_load() {
  std::ifstream file("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  // A failed open makes the extraction fail too, so both cases end here.
  if (!(file >> one >> five >> fifteen)) return "load unknown";
  char line[64];
  std::snprintf(line, sizeof line, "load %.2f %.2f %.2f", one, five, fifteen);
  return line;
}

}  // namespace bench
