// How the edit sliders of a face write and read their values: by the slider's step (whole numbers, one or
// two decimals), or as a whole percentage of a 0..1 amount.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"
#include "page/component/common/custom_slider.h"

// A step of 1 or more: a whole number; above 0.01: one decimal; else two decimals.
APP_EXPORT QString ogpStepValueText(double value, double step);
// A typed number as it stands; none for text that is not a number.
APP_EXPORT std::optional<double> ogpParseTypedNumber(const QString& text);

// A 0..1 amount shown as round(value × 100); a typed number is a percentage. Clamped to 0..1 both ways.
APP_EXPORT CustomSliderConfig ogpPercentSliderConfig(const QString& label, const QString& help, double value,
                                                     double defaultValue);
// A value of min..max written by the step rule; typed numbers are clamped into the range.
APP_EXPORT CustomSliderConfig ogpSteppedSliderConfig(const QString& label, const QString& help, double value, double min,
                                                     double max, double step, double defaultValue);
