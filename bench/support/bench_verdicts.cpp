#include "support/bench_verdicts.h"

#include <cstdio>
#include <exception>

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

void Verdicts::figure_not_measured(const std::string& what, const std::string& why) {
  ++_figuresNotMeasured;
  std::printf("  %s: NOT MEASURED (%s)\n", what.c_str(), why.c_str());
  std::fflush(stdout);
}

int Verdicts::finish() const { return close(true); }

int Verdicts::finish_without_goals() const { return close(false); }

int Verdicts::close(bool goalsExpected) const {
  const int goals = _met + _missed + _notMeasured;
  std::string line = "verdict: " + std::to_string(_met) + " of " + std::to_string(goals) + " goals met";
  if (_notMeasured > 0) line += ", " + std::to_string(_notMeasured) + " not measured";
  if (_figuresNotMeasured > 0) line += ", " + std::to_string(_figuresNotMeasured) + " figures not measured";
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  const bool goalsHeld = goals > 0 ? _met == goals : !goalsExpected;
  return goalsHeld && _figuresNotMeasured == 0 ? 0 : 1;
}

int run_without_goals(const char* program, const std::function<void(Verdicts&)>& body) {
  Verdicts verdicts;
  try {
    body(verdicts);
  } catch (const std::exception& error) {
    verdicts.figure_not_measured(program, error.what());
  }
  return verdicts.finish_without_goals();
}

}  // namespace bench
