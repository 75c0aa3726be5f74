// One slider row of an adjustment panel: what it reads and writes in the state, its range, default,
// gradient and when it is inert; the panel turns it into a CustomSlider configuration.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "page/component/common/custom_slider.h"
#include "portrait_retouch/data/pr_adjust_state.h"

struct PrSliderRow {
  QString key;  // the slider's object name
  QString label;
  std::function<double(const PrAdjustState&)> get;
  std::function<PrAdjustStatePtr(const PrAdjustStatePtr&, double)> set;
  bool bidirectional = true;
  double defaultValue = 0;
  std::function<QList<QColor>(const PrAdjustState&)> gradient = {};
  std::function<bool(const PrAdjustState&)> inertWhen = {};
  // A range other than -1..1 (both ways) or 0..1 (one way), with its read-out and typed values.
  std::optional<SliderRange> range = {};
  SliderValueFormatter formatter = {};
  SliderValueParser parser = {};
};

// A row for one real field of the state.
APP_EXPORT PrSliderRow prFieldRow(const QString& key, const QString& label, double PrAdjustState::*field,
                                  std::optional<double> PrAdjustChanges::*change, bool bidirectional,
                                  double defaultValue = 0);
APP_EXPORT PrSliderRow withGradient(PrSliderRow row, QList<QColor> colours);
// The slider's configuration for the displayed state; inert while disabled or by the row's own rule.
APP_EXPORT CustomSliderConfig prSliderConfig(const PrSliderRow& row, const PrAdjustState& shown, bool disabled,
                                             std::function<void(double)> onChanged, std::function<void()> onEnd);
// A typed decimal taken unscaled (the slider clamps it); text that does not parse changes nothing.
APP_EXPORT std::optional<double> prParseUnscaled(const QString& text);
// Gives the slider the configuration only when what it shows or whether it works differs: a drag refreshes
// every row of a panel, and most of them stay as they were.
APP_EXPORT void prUpdateSlider(CustomSlider& slider, CustomSliderConfig config);
