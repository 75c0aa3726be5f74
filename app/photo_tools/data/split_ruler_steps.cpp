#include "photo_tools/data/split_ruler_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array kRoundSteps{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
constexpr double kLengthPerStep = 52;
constexpr double kMaxLabels = 14;

}  // namespace

int splitRulerMajorStep(int span, double length) {
  if (span < 1 || length <= 1) return 100;
  const double target = std::clamp(length / kLengthPerStep, 4.0, 14.0);
  const double raw = std::ceil(double(span) / target);
  for (const int step : kRoundSteps)
    if (step >= raw * 0.5) return step;
  return kRoundSteps.back();
}

SplitRulerSteps splitRulerSteps(int span, double length) {
  SplitRulerSteps steps;
  steps.major = splitRulerMajorStep(span, length);
  steps.minor = std::max(steps.major / 5, 1);
  const double majors = std::ceil(double(std::max(span, 0)) / double(steps.major)) + 2;
  steps.labelEvery = std::max(1, int(std::ceil(majors / kMaxLabels)));
  return steps;
}
