// The image split rulers' tick steps in image pixels: major ticks about every 52 units of ruler length on a
// round number, minor ticks a fifth of that, and labels on every k-th major tick so that at most 14 show.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "app_export.h"

struct PtSplitRulerSteps {
  int major = 100;
  int minor = 20;
  int labelEvery = 1;  // label every k-th major tick
  bool operator==(const PtSplitRulerSteps&) const = default;
};

// The major step for `span` image pixels under a ruler `length` long.
APP_EXPORT int splitRulerMajorStep(int span, double length);
APP_EXPORT PtSplitRulerSteps splitRulerSteps(int span, double length);

struct PtSplitRulerTick {
  int value = 0;          // image pixel
  double position = 0;    // along the ruler, 0..length
  bool major = false;
  bool labelled = false;
  bool operator==(const PtSplitRulerTick&) const = default;
};

// The ticks of the image pixels start..end (cut to 0..total; the whole when empty) on a ruler `length` long:
// majors on multiples of the step, minors after each major, labels on every labelEvery-th multiple.
APP_EXPORT std::vector<PtSplitRulerTick> splitRulerTicks(int total, int start, int end, double length);

// The image pixels under a ruler spanning rulerFrom..rulerTo in canvas units (the viewport starts `thickness`
// in), for content `contentLength` long shown at `scale` from `offset` in a viewport `viewportLength` long.
struct PtSplitRulerView {
  double rulerFrom = 0;
  double rulerTo = 0;
  double viewportLength = 0;
  double offset = 0;
  double scale = 1;
  double contentLength = 0;
  double thickness = 30;
};
APP_EXPORT std::pair<int, int> splitRulerPixelRange(int pixels, const PtSplitRulerView& view);

// The zoom as a whole percentage ("30%"), "--" before the view has reported one.
APP_EXPORT QString splitZoomText(std::optional<double> scale);
