#include "support/bench_verdicts.h"

#include <cstdio>

#include "support/bench_limits.h"

namespace bench {

bool Verdicts::at_most(const std::string& what, double value, double goal, const char* unit) {
  return record(what, value, goal, unit, Bound::AtMost);
}

bool Verdicts::below(const std::string& what, double value, double goal, const char* unit) {
  return record(what, value, goal, unit, Bound::Below);
}

bool Verdicts::at_least(const std::string& what, double value, double goal, const char* unit) {
  return record(what, value, goal, unit, Bound::AtLeast);
}

bool Verdicts::record(const std::string& what, double value, double goal, const char* unit, Bound bound) {
  const bool met = bound == Bound::AtMost ? value <= goal : bound == Bound::Below ? value < goal : value >= goal;
  const char* wording = bound == Bound::AtMost ? "at most" : bound == Bound::Below ? "under" : "at least";
  ++(met ? _met : _missed);
  std::printf("  %s: %.2f %s, goal %s %.2f %s: %s (%s)\n", what.c_str(), value, unit, wording, goal, unit,
              met ? "met" : "NOT MET", machine_load().c_str());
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
