/*
 * Builds slider rows from pointers to state members and turns a row plus the displayed state into
 * a slider configuration. A refresh goes from the binding through that configuration to the
 * slider, and a move comes back through the handler with the row it belongs to.
 */
#include "portrait_retouch/page/pr_slider_row.h"

#include <algorithm>
#include <cmath>

PrSliderRow prFieldRow(const QString& key, const QString& label, double PrAdjustState::*field,
                       std::optional<double> PrAdjustChanges::*change, bool bidirectional, double defaultValue) {
  PrSliderRow row;
  row.key = key;
  row.label = label;
  row.get = [field](const PrAdjustState& s) { return s.*field; };
  // Only the one optional is filled in, so the change handed to copyWith names this field alone.
  row.set = [change](const PrAdjustStatePtr& s, double v) {
    PrAdjustChanges changes;
    changes.*change = v;
    return s->copyWith(changes);
  };
  row.bidirectional = bidirectional;
  row.defaultValue = defaultValue;
  return row;
}

PrSliderRow withGradient(PrSliderRow row, QList<QColor> colours) {
  row.gradient = [colours = std::move(colours)](const PrAdjustState&) { return colours; };
  return row;
}

CustomSliderConfig prSliderConfig(const PrSliderRow& row, const PrAdjustState& shown, bool disabled,
                                  std::function<void(double)> onChanged, std::function<void()> onEnd) {
  CustomSliderConfig config;
  config.label = row.label;
  // Without a range of its own, a two-way row runs from -1 to 1 and a one-way row from 0 to 1. A
  // stored 1.4 then shows as 1.
  const SliderRange range = row.range.value_or(SliderRange{row.bidirectional ? -1.0 : 0.0, 1.0, row.bidirectional});
  config.min = range.min;
  config.max = range.max;
  config.bidirectional = range.bidirectional;
  // The slider shows the stored value within its range; the state keeps what was stored.
  config.value = std::min(std::max(row.get(shown), range.min), range.max);
  config.defaultValue = row.defaultValue;
  config.valueFormatter = row.formatter;
  config.valueParser = row.parser;
  if (row.gradient) config.gradientColors = row.gradient(shown);
  const bool inert = disabled || (row.inertWhen && row.inertWhen(shown));
  // An inert row still shows its value and range; it is the missing handlers that stop it from
  // editing.
  if (!inert) {
    config.onChanged = std::move(onChanged);
    config.onChangeEnd = std::move(onEnd);
  }
  return config;
}

std::optional<double> prParseUnscaled(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

void prUpdateSlider(CustomSlider& slider, CustomSliderConfig config) {
  const CustomSliderConfig& shown = slider.config();
  // The formatter and parser are left out, as std::function objects cannot be compared with each
  // other.
  const bool same = shown.label == config.label && shown.value == config.value && shown.min == config.min &&
                    shown.max == config.max && shown.bidirectional == config.bidirectional &&
                    shown.enabled() == config.enabled() && shown.gradientColors == config.gradientColors &&
                    shown.defaultValue == config.defaultValue;
  if (same) {
    slider.setHandlers(std::move(config.onChanged), std::move(config.onChangeEnd));
  } else {
    slider.setConfig(std::move(config));
  }
}

void prRefreshBinding(const PrSliderBinding& binding, const PrAdjustState& shown, bool disabled,
                      const PrRowMoved& onMoved, const std::function<void()>& onEnd) {
  // The handler copies the shared pointer to the row, not the binding, so it stays valid when the
  // binding is moved or dropped.
  prUpdateSlider(*binding.slider,
                 prSliderConfig(*binding.row, shown, disabled,
                                [row = binding.row, onMoved](double v) { onMoved(*row, v); }, onEnd));
}
