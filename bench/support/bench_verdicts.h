// The goals one benchmark run checks, a verdict line for each as it is taken, and the run's exit status: a run
// fails when a goal was missed or when a figure a goal needs could not be measured (a peer missing or failing,
// an error, a road left out), so that a run that measured nothing never reads as a pass.
#pragma once

#include <string>

namespace bench {

class Verdicts {
 public:
  // Prints "  <what>: <value> <unit>, goal at most <goal> <unit>: met (load …)", or "NOT MET".
  bool at_most(const std::string& what, double value, double goal, const char* unit);
  // The same for a figure that must stay under its goal ("goal under").
  bool below(const std::string& what, double value, double goal, const char* unit);
  // The same for a figure that must reach its goal ("goal at least").
  bool at_least(const std::string& what, double value, double goal, const char* unit);
  // Prints "  <what>: NOT MEASURED (<why>)": the goal gets no verdict and the run fails.
  void not_measured(const std::string& what, const std::string& why);

  // Prints "verdict: <met> of <goals> goals met[, <n> not measured]" and returns the exit status: 0 when every
  // goal was measured and met, 1 otherwise (and when no goal was checked at all).
  int finish() const;

 private:
  enum class Bound { AtMost, Below, AtLeast };
  bool record(const std::string& what, double value, double goal, const char* unit, Bound bound);

  int _met = 0;
  int _missed = 0;
  int _notMeasured = 0;
};

}  // namespace bench
