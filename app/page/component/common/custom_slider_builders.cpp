/*
 * Fills in a slider configuration from a label, a value and the callbacks, then wraps it in a
 * slider. The three builders share sliderBuilderConfig and differ in the range and in the gradient
 * colours added on top.
 */
#include "page/component/common/custom_slider_builders.h"

CustomSliderConfig sliderBuilderConfig(const QString& label, double value, bool bidirectional, SliderCallbacks callbacks) {
  CustomSliderConfig config;
  config.label = label;
  config.value = value;
  // The range follows from the direction flag: −1 to 1 with 0 in the middle, or 0 to 1.
  config.min = bidirectional ? -1 : 0;
  config.max = 1;
  config.bidirectional = bidirectional;
  config.defaultValue = callbacks.defaultValue;
  config.showValue = true;
  // A slider counts as enabled when it has onChanged, so leaving the callbacks out is what
  // disables it. The default value is kept either way.
  if (!callbacks.disabled) {
    config.onChanged = std::move(callbacks.onChanged);
    config.onChangeEnd = std::move(callbacks.onChangeEnd);
  }
  return config;
}

std::unique_ptr<CustomSlider> buildParameterSlider(const QString& label, double value, SliderCallbacks callbacks,
                                                   std::shared_ptr<AppClock> clock) {
  return std::make_unique<CustomSlider>(sliderBuilderConfig(label, value, false, std::move(callbacks)), std::move(clock));
}

std::unique_ptr<CustomSlider> buildBidirectionalSlider(const QString& label, double value, SliderCallbacks callbacks,
                                                       std::shared_ptr<AppClock> clock) {
  return std::make_unique<CustomSlider>(sliderBuilderConfig(label, value, true, std::move(callbacks)), std::move(clock));
}

std::unique_ptr<CustomSlider> buildGradientBidirectionalSlider(const QString& label, double value,
                                                               QList<QColor> gradientColors, SliderCallbacks callbacks,
                                                               std::shared_ptr<AppClock> clock) {
  CustomSliderConfig config = sliderBuilderConfig(label, value, true, std::move(callbacks));
  // The gradient changes the look of the track; range and callbacks stay those of the plain
  // centred slider.
  config.gradientColors = std::move(gradientColors);
  return std::make_unique<CustomSlider>(std::move(config), std::move(clock));
}
