/*
 * Chooses tick steps for a ruler, lays out its ticks, and finds the pixel range that lies under
 * it. splitRulerPixelRange gives a start and end of the kind splitRulerTicks takes; that one gets
 * its steps from splitRulerSteps, which builds on splitRulerMajorStep.
 */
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
  // Takes the first round step that reaches half of raw: 1000 pixels on 520 units give target 10,
  // raw 100 and step 50.
  for (const int step : kRoundSteps)
    if (step >= raw * 0.5) return step;
  return kRoundSteps.back();
}

PtSplitRulerSteps splitRulerSteps(int span, double length) {
  PtSplitRulerSteps steps;
  steps.major = splitRulerMajorStep(span, length);
  // A major step of 1 or 2 would give 0 here, and the minor loop in splitRulerTicks would never
  // advance.
  steps.minor = std::max(steps.major / 5, 1);
  // The 2 allows for ticks at both ends: 1000 pixels at step 50 count as 22 majors, so every 2nd
  // is labelled.
  const double majors = std::ceil(double(std::max(span, 0)) / double(steps.major)) + 2;
  steps.labelEvery = std::max(1, int(std::ceil(majors / kMaxLabels)));
  return steps;
}

std::vector<PtSplitRulerTick> splitRulerTicks(int total, int start, int end, double length) {
  if (total <= 0) return {};
  int from = std::clamp(start, 0, total);
  int to = std::clamp(end, 0, total);
  if (from >= to) {
    from = 0;
    to = total;
  }
  const int span = std::max(to - from, 1);
  const PtSplitRulerSteps steps = splitRulerSteps(span, length);
  const auto at = [&](int value) { return double(value - from) / double(span) * length; };
  std::vector<PtSplitRulerTick> ticks;
  // Rounds up to a multiple of the step: from 130 at step 50 the first major is 150.
  const int firstMajor = int(std::ceil(double(from) / double(steps.major))) * steps.major;
  for (int major = firstMajor; major <= to; major += steps.major) {
    // The label depends on the multiple counted from pixel 0, not from the first visible tick, so
    // labels keep to the same pixels while the range scrolls.
    ticks.push_back({major, at(major), true, (major / steps.major) % steps.labelEvery == 0});
    for (int minor = major + steps.minor; minor < major + steps.major && minor <= to; minor += steps.minor)
      if (minor > from) ticks.push_back({minor, at(minor), false, false});
  }
  return ticks;
}

std::pair<int, int> splitRulerPixelRange(int pixels, const PtSplitRulerView& view) {
  double a = std::clamp(view.rulerFrom - view.thickness, 0.0, std::max(view.viewportLength, 0.0));
  double b = std::clamp(view.rulerTo - view.thickness, 0.0, std::max(view.viewportLength, 0.0));
  // A ruler with practically no length inside the viewport stands for the whole viewport.
  if (view.rulerTo - view.rulerFrom <= 0.5 || b <= a + 0.5) {
    a = 0;
    b = view.viewportLength;
  }
  if (view.contentLength <= 0 || view.viewportLength <= 0 || view.scale == 0) return {0, pixels};
  // Undoes the view's offset and scale: a viewport 600 long at offset 0 and scale 0.5 shows
  // content 0..1200, which for 4000 pixels on a content length of 2000 is 0..2400. A negative
  // scale reverses the ends, hence the swap.
  double u = (a - view.offset) / view.scale;
  double v = (b - view.offset) / view.scale;
  if (u > v) std::swap(u, v);
  const double p = std::clamp(u / view.contentLength * pixels, 0.0, double(pixels));
  const double q = std::clamp(v / view.contentLength * pixels, 0.0, double(pixels));
  if (q <= p + 0.000001) return {0, pixels};
  // Rounds outwards so that partly visible pixels at both ends count.
  return {int(std::floor(p)), std::min(pixels, int(std::ceil(q)))};
}

QString splitZoomText(std::optional<double> scale) {
  if (!scale) return QStringLiteral("--");
  return QString::number(std::lround(*scale * 100)) + QLatin1Char('%');
}
