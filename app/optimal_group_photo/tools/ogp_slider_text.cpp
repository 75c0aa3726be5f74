/*
 * Builds slider configurations whose text side works in one of two styles, stepped values or
 * percentages. Both builders clamp the starting value and hand the slider two lambdas: one writes
 * a value, the other reads typed text through ogpParseTypedNumber and clamps it. Text that is no
 * number gives no value at all.
 */
#include "optimal_group_photo/tools/ogp_slider_text.h"

#include <algorithm>
#include <cmath>

namespace {

// Slack for steps that carry rounding error: a computed 0.9999999999 still counts as a whole step.
constexpr double kStepEpsilon = 1e-9;

// "-0.0" and "-0" read as the zero they are.
QString withoutNegativeZero(QString text) {
  bool ok = false;
  // A value of -0.04 at one decimal arrives as "-0.0" and loses its sign; "-0.1" is not zero and
  // keeps it.
  if (text.startsWith(QLatin1Char('-')) && text.toDouble(&ok) == 0 && ok) text.remove(0, 1);
  return text;
}

}  // namespace

QString ogpStepValueText(double value, double step) {
  if (step >= 1 - kStepEpsilon) return withoutNegativeZero(QString::number(std::llround(value)));
  const int decimals = step > 0.01 + kStepEpsilon ? 1 : 2;
  return withoutNegativeZero(QString::number(value, 'f', decimals));
}

std::optional<double> ogpParseTypedNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

CustomSliderConfig ogpPercentSliderConfig(const QString& label, const QString& help, double value,
                                          double defaultValue) {
  CustomSliderConfig config;
  config.label = label;
  config.helpText = help;
  config.value = std::clamp(value, 0.0, 1.0);
  config.min = 0;
  config.max = 1;
  config.defaultValue = defaultValue;
  config.valueFormatter = [](double v) { return QString::number(std::llround(v * 100)); };
  config.valueParser = [](const QString& text) -> std::optional<double> {
    const std::optional<double> typed = ogpParseTypedNumber(text);
    if (!typed) return std::nullopt;
    // Typing 45 gives 0.45; typing 150 gives 1.5, cut to 1.
    return std::clamp(*typed / 100, 0.0, 1.0);
  };
  return config;
}

CustomSliderConfig ogpSteppedSliderConfig(const QString& label, const QString& help, double value, double min,
                                          double max, double step, double defaultValue) {
  CustomSliderConfig config;
  config.label = label;
  config.helpText = help;
  // Unlike std::clamp this stays defined when min exceeds max; the result is then max.
  config.value = std::min(std::max(value, min), max);
  config.min = min;
  config.max = max;
  config.bidirectional = min < 0;
  config.defaultValue = defaultValue;
  config.valueFormatter = [step](double v) { return ogpStepValueText(v, step); };
  config.valueParser = [min, max](const QString& text) -> std::optional<double> {
    const std::optional<double> typed = ogpParseTypedNumber(text);
    if (!typed) return std::nullopt;
    return std::min(std::max(*typed, min), max);
  };
  return config;
}
