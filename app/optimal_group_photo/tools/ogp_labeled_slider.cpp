/*
 * Lays out the row and passes its inputs to three child widgets. One helper turns the inputs into
 * a slider configuration for both construction and later updates, so the two cannot drift apart. A
 * move goes straight from the slider to the caller's onChanged; the value text beside it follows
 * only when the caller answers with setInputs.
 */
#include "optimal_group_photo/tools/ogp_labeled_slider.h"

#include <QHBoxLayout>
#include <QLabel>

#include "page/component/common/custom_slider.h"

namespace {

CustomSliderConfig sliderConfig(const OgpLabeledSliderInputs& in) {
  CustomSliderConfig config;
  config.value = in.value;
  config.min = in.min;
  config.max = in.max;
  config.onChanged = in.onChanged;
  config.showValue = false;
  config.thumbFillColor = QColor(Qt::black);
  return config;  // no reset value: a double tap goes to 0 within the range
}

}  // namespace

OgpLabeledSlider::OgpLabeledSlider(OgpLabeledSliderInputs inputs, QWidget* parent)
    : QWidget(parent), _in(std::move(inputs)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  _caption = new QLabel(_in.label, this);
  _caption->setFixedWidth(kLabelWidth);
  _caption->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); font-size: 12px;"));
  _slider = new CustomSlider(sliderConfig(_in), systemAppClock(), this);
  _value = new QLabel(_in.valueText, this);
  _value->setFixedWidth(kValueWidth);
  _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  _value->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 12px;"));
  row->addWidget(_caption);
  row->addWidget(_slider, 1);
  row->addWidget(_value);
}

// Replaces the whole set, onChanged included, so a caller must pass the callback again or moves go
// unreported.
void OgpLabeledSlider::setInputs(OgpLabeledSliderInputs inputs) {
  _in = std::move(inputs);
  _caption->setText(_in.label);
  _slider->setConfig(sliderConfig(_in));
  _value->setText(_in.valueText);
}
