/*
 * Builds the brush picker and keeps its sliders, preset cells and callbacks in step. Slider moves
 * and preset clicks both store the new values first, then refresh every control from them, then
 * report outward. The refresh reads only the stored values, so a preset click moves the sliders
 * and a slider move can select or deselect a preset.
 */
#include "optimal_group_photo/tools/ogp_brush_picker.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "optimal_group_photo/tools/ogp_brush_preset_cell.h"
#include "optimal_group_photo/tools/ogp_brush_presets.h"
#include "optimal_group_photo/tools/ogp_labeled_slider.h"
#include "optimal_group_photo/tools/ogp_panel_parts.h"

namespace {

// The ten presets therefore fill two rows.
constexpr int kPresetColumns = 5;
// Five cells and their gaps fill the width exactly: 5 × 44 + 4 × 8 + 2 × 4 = 260.
constexpr int kSideMargin = 4;
constexpr int kRowInset = 8;  // the slider rows sit a little further in

// Rounds to a whole percent, so 0.456 reads 46%.
QString percentText(double value) { return QStringLiteral("%1%").arg(std::lround(value * 100)); }

}  // namespace

// The brush values are read from _in, not from the moved-from parameter; this works because _in is
// declared before them and so is initialised first.
OgpBrushPicker::OgpBrushPicker(OgpBrushSettingsInputs inputs, QWidget* parent)
    : QWidget(parent), _in(std::move(inputs)), _ratio(_in.radiusRatio), _hardness(_in.hardness),
      _opacity(_in.opacity) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kSideMargin, 12, kSideMargin, 12);
  column->setSpacing(0);
  // The rows start empty; _refresh gives them their titles, ranges and handlers.
  _size = new OgpLabeledSlider({}, this);
  _hardnessRow = new OgpLabeledSlider({}, this);
  _opacityRow = new OgpLabeledSlider({}, this);
  auto* rows = new QVBoxLayout();
  rows->setContentsMargins(kRowInset, 0, kRowInset, 0);
  rows->setSpacing(8);
  rows->addWidget(_size);
  rows->addWidget(_hardnessRow);
  rows->addWidget(_opacityRow);
  column->addLayout(rows);
  column->addSpacing(12);
  column->addWidget(ogpPanelDivider(this, 0.1));
  column->addSpacing(10);
  auto* grid = new QGridLayout();
  grid->setSpacing(8);
  const auto& presets = ogpBrushPresets();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    auto* cell = new OgpBrushPresetCell(presets[i], _in.previewShortSide, this);
    connect(cell, &QAbstractButton::clicked, this, [this, i] { _applyPreset(i); });
    // Index 7 lands in row 1, column 2.
    grid->addWidget(cell, static_cast<int>(i) / kPresetColumns, static_cast<int>(i) % kPresetColumns);
    _cells.push_back(cell);
  }
  column->addLayout(grid);
  // Must come last, since it uses the three sliders and all the cells.
  _refresh();
}

// The callback comes after the refresh, so whatever it triggers finds the picker already showing
// the new value. The hardness and opacity setters follow the same order.
void OgpBrushPicker::_setRatio(double ratio) {
  _ratio = ratio;
  _refresh();
  if (_in.onRadiusRatioChanged) _in.onRadiusRatioChanged(ratio);
}

void OgpBrushPicker::_setHardness(double hardness) {
  _hardness = hardness;
  _refresh();
  if (_in.onHardnessChanged) _in.onHardnessChanged(hardness);
}

void OgpBrushPicker::_setOpacity(double opacity) {
  _opacity = opacity;
  _refresh();
  if (_in.onOpacityChanged) _in.onOpacityChanged(opacity);
}

// Sets ratio and hardness together and leaves opacity alone. Both are stored before the first
// callback runs, so a listener reading the picker never sees half a preset.
void OgpBrushPicker::_applyPreset(std::size_t index) {
  const OgpBrushPreset preset = ogpBrushPresets()[index];
  _ratio = preset.ratio;
  _hardness = preset.hardness;
  _refresh();
  if (_in.onRadiusRatioChanged) _in.onRadiusRatioChanged(preset.ratio);
  if (_in.onHardnessChanged) _in.onHardnessChanged(preset.hardness);
}

void OgpBrushPicker::_refresh() {
  // The size row slides over the radius ratio but shows a diameter: with a short side of 1000, a
  // ratio of 0.015 reads 30 px.
  _size->setInputs({QStringLiteral("大小"), _ratio, kOgpBrushRatioMin, kOgpBrushRatioMax,
                    QStringLiteral("%1 px").arg(ogpBrushDiameterPx(_ratio, _in.previewShortSide)),
                    [this](double value) { _setRatio(value); }});
  _hardnessRow->setInputs({QStringLiteral("硬度"), _hardness, 0, 1, percentText(_hardness),
                           [this](double value) { _setHardness(value); }});
  _opacityRow->setInputs({QStringLiteral("不透明度"), _opacity, kOgpBrushOpacityMin, 1, percentText(_opacity),
                          [this](double value) { _setOpacity(value); }});
  // Selection is worked out from the current values and not remembered from the click, so dragging
  // size or hardness away from a preset clears its frame.
  for (OgpBrushPresetCell* cell : _cells) {
    cell->setSelected(ogpBrushPresetMatches(cell->preset(), _ratio, _hardness));
  }
}

void OgpBrushPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
  painter.setBrush(Qt::black);
  // The half-pixel inset keeps the one-pixel outline, drawn centred on its path, inside the
  // widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
