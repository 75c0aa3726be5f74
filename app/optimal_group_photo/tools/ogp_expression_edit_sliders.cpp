/*
 * Turns the slider definitions into a scrolling column and holds the current controls and
 * sharpening amount. A move updates these values, sets every slider again from them through
 * _refreshValues and then tells the host; setValues brings the host's values in by the same route.
 * The _sliders map, keyed by control key, ties each stored value to its widget.
 */
#include "optimal_group_photo/tools/ogp_expression_edit_sliders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "optimal_group_photo/tools/ogp_slider_text.h"
#include "page/component/common/custom_slider.h"

namespace {

// Shares the _sliders map with the control keys, so it must differ from all of them, or one slider
// would take the other's entry.
const QString kFaceSharpenKey = QStringLiteral("face_sharpen");
constexpr int kAfterSlider = 8;
constexpr int kAfterUntitledGroup = 18;
constexpr int kAfterTitledGroup = 10;

}  // namespace

OgpExpressionEditSliders::OgpExpressionEditSliders(OgpExpressionControls controls, double faceSharpen,
                                                   OgpExpressionEditSlidersActions actions,
                                                   std::shared_ptr<AppClock> clock, QWidget* parent)
    : QScrollArea(parent),
      _controls(controls),
      _faceSharpen(faceSharpen),
      _actions(std::move(actions)),
      _clock(std::move(clock)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("exprSlidersBody"));
  // The selector names this one object, so the transparent background is not passed down to the
  // widgets inside it.
  body->setStyleSheet(QStringLiteral("#exprSlidersBody { background: transparent; }"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 8, 8);
  column->setSpacing(0);
  const std::vector<OgpExpressionSliderGroup> groups = ogpExpressionSliderGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // The gap depends on the group above. A titled group ends with the 8 pixels after its last
    // slider, so 10 more make 18; an untitled one ends with the sharpening slider, which adds
    // none, so it gets the full 18.
    if (i > 0) column->addSpacing(groups[i - 1].title.isEmpty() ? kAfterUntitledGroup : kAfterTitledGroup);
    if (!groups[i].title.isEmpty()) _addGroupTitle(column, groups[i].title);
    for (const OgpExpressionSliderDef& def : groups[i].sliders) _addControlSlider(column, def);
    // The sharpening is not part of the controls and joins the untitled group by hand. This counts
    // on a single untitled group, as _sliders keeps one slider per key.
    if (groups[i].title.isEmpty()) _addFaceSharpenSlider(column);
  }
  column->addStretch(1);
  setWidget(body);
  viewport()->setAutoFillBackground(false);
}

void OgpExpressionEditSliders::_addGroupTitle(QVBoxLayout* column, const QString& title) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 8);
  row->setSpacing(6);
  auto* bar = new QWidget;
  bar->setFixedSize(3, 12);
  bar->setStyleSheet(QStringLiteral("background: #00E64B; border-radius: 1px;"));
  row->addWidget(bar);
  auto* label = new QLabel(title);
  label->setObjectName(QStringLiteral("exprGroupTitle"));
  label->setStyleSheet(QStringLiteral("color: white; font-size: 12px; font-weight: bold; background: transparent;"));
  row->addWidget(label);
  row->addStretch(1);
  column->addLayout(row);
}

void OgpExpressionEditSliders::_addControlSlider(QVBoxLayout* column, const OgpExpressionSliderDef& def) {
  CustomSliderConfig config = ogpSteppedSliderConfig(def.label, def.hint, readExpressionControlValue(_controls, def.key),
                                                     def.min, def.max, def.step, def.defaultValue);
  // The handler outlives def, which refers into the constructor's local group list, so it keeps
  // its own copy of the key.
  const QString key = def.key;
  config.onChanged = [this, key](double value) {
    _controls = writeExpressionControlValue(_controls, key, value);
    // Done before the host is told, so the sliders match the stored controls even if the host
    // never calls setValues.
    _refreshValues();
    if (_actions.onControlsChanged) _actions.onControlsChanged(_controls);
  };
  _addSlider(column, key, std::move(config));
  column->addSpacing(kAfterSlider);
}

void OgpExpressionEditSliders::_addSlider(QVBoxLayout* column, const QString& key, CustomSliderConfig config) {
  // Set here for both kinds of slider; it replaces a release handler already in the config.
  config.onChangeEnd = [this] {
    if (_actions.onSliderReleased) _actions.onSliderReleased();
  };
  auto* slider = new CustomSlider(std::move(config), _clock);
  slider->setObjectName(QStringLiteral("exprSlider_") + key);
  _sliders[key] = slider;
  column->addWidget(slider);
}

void OgpExpressionEditSliders::_addFaceSharpenSlider(QVBoxLayout* column) {
  CustomSliderConfig config =
      ogpPercentSliderConfig(QStringLiteral("人脸清晰度"),
                             QStringLiteral("控制编辑后人脸的锐化强度。\n\n数值为 0 时不做额外锐化；\n"
                                            "适当提高可让五官更清晰，过高可能在脸缘出现晕圈。"),
                             _faceSharpen, kFaceSharpenDefault);
  config.onChanged = [this](double value) {
    // Kept within 0 to 1: a value of 1.2 is stored and reported as 1.0, and the refresh sets the
    // slider to that.
    _faceSharpen = std::clamp(value, 0.0, 1.0);
    _refreshValues();
    if (_actions.onFaceSharpenChanged) _actions.onFaceSharpenChanged(_faceSharpen);
  };
  _addSlider(column, kFaceSharpenKey, std::move(config));
}

void OgpExpressionEditSliders::setValues(OgpExpressionControls controls, double faceSharpen) {
  // Takes over the host's values without calling any of the actions here.
  _controls = controls;
  _faceSharpen = faceSharpen;
  _refreshValues();
}

void OgpExpressionEditSliders::_refreshValues() {
  for (const auto& [key, slider] : _sliders) {
    // The sharpening lives outside the controls, so its key is sorted out before the lookup by
    // control key.
    slider->setValue(key == kFaceSharpenKey ? _faceSharpen : readExpressionControlValue(_controls, key));
  }
}

CustomSlider* OgpExpressionEditSliders::slider(const QString& key) const {
  const auto it = _sliders.find(key);
  return it == _sliders.end() ? nullptr : it->second;
}
