#include "support/bench_verdicts.h"

#include <cstdio>

#include "support/bench_limits.h"

namespace bench {

bool Verdicts::at_most(const std::string& what, double value, double goal, const char* unit) {
  return record(what, value, goal, unit, true);
}

bool Verdicts::at_least(const std::string& what, double value, double goal, const char* unit) {
  return record(what, value, goal, unit, false);
}

bool Verdicts::record(const std::string& what, double value, double goal, const char* unit, bool atMost) {
  const bool met = atMost ? value <= goal : value >= goal;
  ++(met ? _met : _missed);
  std::printf("  %s: %.2f %s, goal at %s %.2f %s: %s (%s)\n", what.c_str(), value, unit, atMost ? "most" : "least",
              goal, unit, met ? "met" : "NOT MET", machine_load().c_str());
  std::fflush(stdout);
  return met;
}

void Verdicts::not_measured(const std::string& what, const std::string& why) {
  ++_notMeasured;
  std::printf("  %s: NOT MEASURED (%s)\n", what.c_str(), why.c_str());
  std::fflush(stdout);
}

int Verdicts::finish() const {
  const int goals = _met + _missed + _notMeasured;
  if (_notMeasured > 0)
    std::printf("verdict: %d of %d goals met, %d not measured\n", _met, goals, _notMeasured);
  else
    std::printf("verdict: %d of %d goals met\n", _met, goals);
  std::fflush(stdout);
  return goals > 0 && _met == goals ? 0 : 1;
}

}  // namespace bench
