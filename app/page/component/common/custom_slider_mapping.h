// The arithmetic of the app's slider: where a value sits on the track, which value a pointer position
// stands for, how the value reads and how a typed value is understood.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app_export.h"

using SliderValueFormatter = std::function<QString(double)>;
using SliderValueParser = std::function<std::optional<double>(const QString&)>;

struct SliderRange {
  double min = 0;
  double max = 1;
  bool bidirectional = false;  // centred on 0: negative values left of the middle, positive right
};

// Centred track: 0 in the middle, min at the left end, max at the right end; clamped to [0, 1].
APP_EXPORT double bidirectionalSliderRatio(double value, double min, double max);
APP_EXPORT double bidirectionalSliderValue(double ratio, double min, double max);
// The thumb position as a ratio of the track (one-sided ratios are not clamped).
APP_EXPORT double sliderValueToRatio(double value, const SliderRange& range);
APP_EXPORT double sliderRatioToValue(double ratio, const SliderRange& range);
// The ratio under a pointer at `x` on a track area `width` wide: the thumb's centre runs from 6 to width − 6.
APP_EXPORT double sliderPositionToRatio(double x, double width);
// The value a pointer at `x` sets, kept within the range.
APP_EXPORT double sliderValueAtPosition(double x, double width, const SliderRange& range);
APP_EXPORT double clampSliderValue(double value, const SliderRange& range);

// The readout: the formatter's text, or the value as a whole percentage truncated toward zero.
APP_EXPORT QString formatSliderDisplayValue(double value, const SliderValueFormatter& formatter);
// A typed value: the parser's reading, or a decimal number (a percentage when there is no formatter),
// clamped into the range; none for empty or unreadable text.
APP_EXPORT std::optional<double> parseSliderRawValue(const QString& text, const SliderRange& range,
                                                     const SliderValueParser& parser, bool hasFormatter);

// Where the filled part of the track runs, as [left, left + width) in track-area units.
struct SliderFill {
  double left = 0;
  double width = 0;
};
APP_EXPORT SliderFill sliderActiveFill(double value, double trackWidth, const SliderRange& range);
