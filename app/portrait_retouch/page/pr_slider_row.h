// One slider row of an adjustment panel: what it reads and writes in the state, its range, default,
// gradient and when it is inert; the panel turns it into a CustomSlider configuration.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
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
// Gives the slider the configuration's handlers, and the whole configuration only when what it shows or
// whether it works differs: a drag refreshes every row of a panel, and most of them stay as they were.
APP_EXPORT void prUpdateSlider(CustomSlider& slider, CustomSliderConfig config);

// A slider and the row it shows. The row is shared with the slider's handlers, so that they edit the row's
// field wherever the binding is moved when a panel rebuilds some of its rows.
struct PrSliderBinding {
  std::shared_ptr<const PrSliderRow> row;
  CustomSlider* slider = nullptr;
};
// What a panel does with a move of a bound slider: the row moved and its new value.
using PrRowMoved = std::function<void(const PrSliderRow& row, double value)>;
// Shows the state in the bound slider, its handlers bound to the binding's row.
APP_EXPORT void prRefreshBinding(const PrSliderBinding& binding, const PrAdjustState& shown, bool disabled,
                                 const PrRowMoved& onMoved, const std::function<void()>& onEnd);
