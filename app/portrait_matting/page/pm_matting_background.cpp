/*
 * Fills an area with a background preset, taking the first kind that applies: checkerboard, then
 * gradient, then flat colour; a preset with none of them paints nothing. Gradient geometry is
 * stored relative to the area, so one preset fits an area of any size.
 */
#include "portrait_matting/page/pm_matting_background.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>

#include "portrait_matting/page/pm_checkerboard_painter.h"

namespace {

// An alignment (-1 … 1, (0, 0) the middle) inside the area.
QPointF aligned(const QRectF& area, QPointF alignment) {
  // Along x, an alignment of 0.5 in an area from 0 to 200 gives 100 + 0.5 × 200 / 2 = 150.
  return {area.center().x() + alignment.x() * area.width() / 2, area.center().y() + alignment.y() * area.height() / 2};
}

QBrush gradientBrush(const QRectF& area, const PmScreenGradient& gradient) {
  QGradientStops stops;
  const qsizetype count = gradient.stops.size();
  // Colours are spread evenly: three of them sit at 0, 0.5 and 1. A single colour is put at 0,
  // which also avoids dividing by zero.
  for (qsizetype i = 0; i < count; ++i) stops.append({count > 1 ? double(i) / double(count - 1) : 0.0, gradient.stops[i]});
  if (gradient.kind == PmScreenGradient::Kind::Linear) {
    QLinearGradient linear(aligned(area, gradient.begin), aligned(area, gradient.end));
    linear.setStops(stops);
    linear.setSpread(QGradient::PadSpread);
    return linear;
  }
  // The radius is a fraction of the shorter side: 0.5 in a 300 × 200 area gives 100.
  QRadialGradient radial(aligned(area, gradient.center), gradient.radius * std::min(area.width(), area.height()));
  radial.setStops(stops);
  radial.setSpread(QGradient::PadSpread);
  return radial;
}

void paintCheckerboard(QPainter& painter, const QRectF& area, double cellSize) {
  // The checkerboard painter receives a size but no position, so the origin is moved to the area's
  // corner and put back afterwards.
  painter.save();
  painter.translate(area.topLeft());
  PortraitMattingCheckerboardPainter{.cellSize = cellSize}.paint(painter, area.size());
  painter.restore();
}

}  // namespace

void pmPaintMattingBackground(QPainter& painter, const QRectF& area, const PortraitMattingBackgroundPreset& preset,
                              double cellSize) {
  if (preset.transparent) {
    paintCheckerboard(painter, area, cellSize);
  } else if (preset.gradient) {
    painter.fillRect(area, gradientBrush(area, *preset.gradient));
  } else if (preset.color) {
    painter.fillRect(area, *preset.color);
  }
}

void pmPaintSwatch(QPainter& painter, const QRectF& area, const PortraitMattingBackgroundPreset& preset) {
  if (!preset.transparent) {
    // The cell size matters to the transparent preset alone, which never gets here, so 0 is
    // passed.
    pmPaintMattingBackground(painter, area, preset, 0);
    return;
  }
  painter.fillRect(area, QColor(0x38, 0x38, 0x38));
  paintCheckerboard(painter, area, 6);
}
