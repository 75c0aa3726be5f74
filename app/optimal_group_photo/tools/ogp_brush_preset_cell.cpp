/*
 * Draws one preset as a brush tip inside a frame whose colour and width follow the selected and
 * hover states. The tooltip is made once, from the preview size known at construction.
 */
#include "optimal_group_photo/tools/ogp_brush_preset_cell.h"

#include <QPainter>

#include "optimal_group_photo/preview/ogp_face_mark_style.h"
#include "optimal_group_photo/preview/ogp_retouch_painters.h"

OgpBrushPresetCell::OgpBrushPresetCell(OgpBrushPreset preset, double previewShortSide, QWidget* parent)
    : OgpHoverButton(parent), _preset(preset) {
  setFixedSize(kSide, kSide);
  setToolTip(ogpBrushPresetTooltip(preset, previewShortSide));
}

void OgpBrushPresetCell::setSelected(bool selected) {
  // The picker calls this for every cell on each refresh, so only cells whose state changes are
  // repainted.
  if (_selected == selected) return;
  _selected = selected;
  update();
}

QColor OgpBrushPresetCell::frameColour() const {
  if (_selected) return QColor::fromRgb(ogpReplacedFaceStyle().colour);
  return QColor(255, 255, 255, hovered() ? 64 : 26);
}

void OgpBrushPresetCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // One pixel of margin leaves room for the outer half of the two-pixel selected frame.
  const QRectF cell = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(QPen(frameColour(), _selected ? 2 : 1));
  painter.setBrush(QColor(255, 255, 255, hovered() ? 26 : 10));
  painter.drawRoundedRect(cell, 6, 6);
  const double radius = ogpBrushTipRadius(cell.size(), ogpBrushPresetTipFraction(_preset.ratio));
  ogpPaintBrushTip(painter, cell.center(), radius, _preset.hardness);
}
