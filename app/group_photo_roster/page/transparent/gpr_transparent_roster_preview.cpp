/*
 * Paints the preview in sheet units: the checkerboard first, then the layout's cells shifted
 * inwards by the padding. The view's scale affects only the size of the checker cells.
 */
#include "group_photo_roster/page/transparent/gpr_transparent_roster_preview.h"

#include <algorithm>

namespace {

const QColor kLight(0xED, 0xED, 0xED);
const QColor kDark(0xD1, 0xD1, 0xD1);
constexpr double kScreenCell = 6;
constexpr double kMostCells = 360;

}  // namespace

double gprTransparentRosterCheckerCell(QSizeF size, double viewScale) {
  const double scale = viewScale <= 1e-9 ? 1 : viewScale;
  // A 1200 × 600 sheet at scale 0.5 gets cells of 12 units; at scale 10 a cell of 0.6 would mean
  // 2000 columns, so 1200 / 360 = 3.33 is used.
  return std::max(kScreenCell / scale, std::max(size.width(), size.height()) / kMostCells);
}

void paintGprTransparentRosterCheckerBackground(QPainter& painter, QSizeF size, double viewScale) {
  if (size.width() <= 0 || size.height() <= 0) return;
  const double cell = gprTransparentRosterCheckerCell(size, viewScale);
  painter.save();
  // Cell edges can fall on fractions of a pixel, where smoothing would leave faint seams between
  // neighbours.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setClipRect(QRectF(QPointF(0, 0), size));
  int row = 0;
  for (double y = 0; y < size.height(); y += cell, ++row) {
    const double h = std::min(cell, size.height() - y);
    int column = 0;
    for (double x = 0; x < size.width(); x += cell, ++column) {
      painter.fillRect(QRectF(x, y, std::min(cell, size.width() - x), h), (row + column) % 2 == 1 ? kDark : kLight);
    }
  }
  painter.restore();
}

void paintGprTransparentRosterPreviewSheet(QPainter& painter, const GprTransparentRosterLayout& layout, double padding,
                                           double viewScale) {
  // The same limits as for the dialog's content size, so the board fills the sheet exactly.
  const double p = std::clamp(padding, 0.0, 120.0);
  if (layout.width > 0 && layout.height > 0) {
    paintGprTransparentRosterCheckerBackground(painter, QSizeF(layout.width + 2 * p, layout.height + 2 * p), viewScale);
  }
  painter.save();
  painter.translate(p, p);
  paintGprTransparentRosterLayoutCells(painter, layout.rowLabelCells, false);
  paintGprTransparentRosterLayoutCells(painter, layout.nameCells, true);
  painter.restore();
}
