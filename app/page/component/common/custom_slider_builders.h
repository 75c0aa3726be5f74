// The standard sliders of the adjustment panels: a 0..1 parameter, a centred −1..1 adjustment, the same over
// a colour gradient, and a left/right pair with a link button.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/custom_slider.h"

struct SliderCallbacks {
  std::function<void(double)> onChanged = {};
  std::function<void()> onChangeEnd = {};
  bool disabled = false;  // drops both callbacks, which disables the slider
  std::optional<double> defaultValue = {};
};

APP_EXPORT std::unique_ptr<CustomSlider> buildParameterSlider(const QString& label, double value, SliderCallbacks callbacks,
                                                              std::shared_ptr<AppClock> clock = systemAppClock());
APP_EXPORT std::unique_ptr<CustomSlider> buildBidirectionalSlider(const QString& label, double value,
                                                                  SliderCallbacks callbacks,
                                                                  std::shared_ptr<AppClock> clock = systemAppClock());
APP_EXPORT std::unique_ptr<CustomSlider> buildGradientBidirectionalSlider(const QString& label, double value,
                                                                          QList<QColor> gradientColors,
                                                                          SliderCallbacks callbacks,
                                                                          std::shared_ptr<AppClock> clock = systemAppClock());
// The configuration the builders hand to the slider, for hosts that construct CustomSlider themselves.
APP_EXPORT CustomSliderConfig sliderBuilderConfig(const QString& label, double value, bool bidirectional,
                                                  SliderCallbacks callbacks);
