/*
 * Converts between slider values, track ratios and pointer positions, and between values and their
 * text. A pointer position becomes a ratio, then a value, then is clamped; drawing goes the other
 * way. Centred ranges take their own pair of formulas, one-sided ranges a linear one.
 */
#include "page/component/common/custom_slider_mapping.h"

#include <algorithm>
#include <cmath>

namespace {

double clampUnit(double value) { return std::max(0.0, std::min(value, 1.0)); }

}  // namespace

// Each half of the track has its own scale: with a range of −2 to 1, −1 gives 0.25 and 0.5 gives
// 0.75. A side without extent stays at the middle, which also avoids dividing by zero.
double bidirectionalSliderRatio(double value, double min, double max) {
  if (value >= 0) return max > 0 ? 0.5 + 0.5 * clampUnit(value / max) : 0.5;
  return min < 0 ? 0.5 - 0.5 * clampUnit(value / min) : 0.5;
}

// The inverse: in that range a ratio of 0.25 gives −2 × (1 − 0.5) = −1.
double bidirectionalSliderValue(double ratio, double min, double max) {
  const double r = clampUnit(ratio);
  if (r > 0.5) return max > 0 ? max * (r - 0.5) * 2 : 0;
  return min < 0 ? min * (1 - 2 * r) : 0;
}

double sliderValueToRatio(double value, const SliderRange& range) {
  if (range.bidirectional) return bidirectionalSliderRatio(value, range.min, range.max);
  return (value - range.min) / (range.max - range.min);
}

double sliderRatioToValue(double ratio, const SliderRange& range) {
  if (range.bidirectional) return bidirectionalSliderValue(ratio, range.min, range.max);
  return range.min + ratio * (range.max - range.min);
}

// On an area 212 wide, x = 106 gives 100 / 200 = 0.5. The lower limit of 1 keeps the divisor
// positive on a very narrow area.
double sliderPositionToRatio(double x, double width) { return clampUnit((x - 6) / std::max(width - 12, 1.0)); }

double clampSliderValue(double value, const SliderRange& range) {
  // The host's range may be inverted by mistake; min/max keeps that from being undefined.
  return std::max(range.min, std::min(value, range.max));
}

double sliderValueAtPosition(double x, double width, const SliderRange& range) {
  return clampSliderValue(sliderRatioToValue(sliderPositionToRatio(x, width), range), range);
}

QString formatSliderDisplayValue(double value, const SliderValueFormatter& formatter) {
  if (formatter) return formatter(value);
  return QString::number(static_cast<long long>(std::trunc(value * 100)));
}

std::optional<double> parseSliderRawValue(const QString& text, const SliderRange& range,
                                          const SliderValueParser& parser, bool hasFormatter) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (parser) {
    const std::optional<double> parsed = parser(trimmed);
    if (!parsed) return std::nullopt;
    return clampSliderValue(*parsed, range);
  }
  bool ok = false;
  double number = trimmed.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  // Undoes the percentage of the readout: "45" becomes 0.45, and "150" becomes 1.5, which a 0 to 1
  // range clamps to 1.
  if (!hasFormatter) number /= 100;
  return clampSliderValue(number, range);
}

// A centred fill grows from the middle: at −0.5 in −1 to 1 on a 200 wide track the end is at 50,
// so it starts at 50 and is 50 wide.
SliderFill sliderActiveFill(double value, double trackWidth, const SliderRange& range) {
  if (!range.bidirectional) return {0, trackWidth * (value - range.min) / (range.max - range.min)};
  const double end = trackWidth * bidirectionalSliderRatio(value, range.min, range.max);
  const double centre = trackWidth / 2;
  return {value >= 0 ? centre : end, std::abs(end - centre)};
}
