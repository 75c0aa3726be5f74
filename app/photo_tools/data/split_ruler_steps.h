// The image split rulers' tick steps in image pixels: major ticks about every 52 units of ruler length on a
// round number, minor ticks a fifth of that, and labels on every k-th major tick so that at most 14 show.
#pragma once

#include "app_export.h"

struct SplitRulerSteps {
  int major = 100;
  int minor = 20;
  int labelEvery = 1;  // label every k-th major tick
  bool operator==(const SplitRulerSteps&) const = default;
};

// The major step for `span` image pixels under a ruler `length` long.
APP_EXPORT int splitRulerMajorStep(int span, double length);
APP_EXPORT SplitRulerSteps splitRulerSteps(int span, double length);
