// The goals one benchmark run checks, a verdict line for each as it is taken, and the run's exit status: a run
// fails when a goal was missed or when a figure a goal needs could not be measured (a peer missing or failing,
// an error, a road left out), so that a run that measured nothing never reads as a pass.
#pragma once

#include <functional>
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
  // The same for a figure reported without a goal (a peer missing or failing, an error): the run fails.
  void figure_not_measured(const std::string& what, const std::string& why);

  // Prints "verdict: <met> of <goals> goals met[, <n> not measured][, <n> figures not measured]" and returns the
  // exit status: 0 when every goal was measured and met and every figure measured, 1 otherwise (and when no
  // goal was checked at all).
  int finish() const;
  // The closing line of a program that states no goal, "verdict: 0 of 0 goals met[, <n> figures not
  // measured]": 0 when every figure was measured, 1 otherwise. A goal checked all the same counts as in finish().
  int finish_without_goals() const;

 private:
  enum class Bound { AtMost, Below, AtLeast };
  bool record(const std::string& what, double value, double goal, const char* unit, Bound bound);
  int close(bool goalsExpected) const;

  int _met = 0;
  int _missed = 0;
  int _notMeasured = 0;
  int _figuresNotMeasured = 0;
};

// Runs the body of a program that states no goal and ends with its verdict line (finish_without_goals): an
// exception the body throws (a peer failing, an error) is named as a figure not measured, so the run fails.
int run_without_goals(const char* program, const std::function<void(Verdicts&)>& body);

}  // namespace bench
