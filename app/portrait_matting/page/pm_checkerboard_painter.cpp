/*
 * Fills an area with alternating light and dark squares, enlarging them on large areas so that the
 * number of fills stays bounded.
 */
#include "portrait_matting/page/pm_checkerboard_painter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultCell = 8;
constexpr double kMaxCellsAlongLongerSide = 360;

}  // namespace

double PortraitMattingCheckerboardPainter::effectiveCellSize(double cellSize, QSizeF area) {
  const double requested = cellSize > 0 ? cellSize : kDefaultCell;
  // With a size of 8 the limit takes over above a longer side of 2880: at 7200 the cell becomes
  // 20.
  return std::max(requested, std::max(area.width(), area.height()) / kMaxCellsAlongLongerSide);
}

void PortraitMattingCheckerboardPainter::paint(QPainter& painter, QSizeF area) const {
  if (area.width() <= 0 || area.height() <= 0) return;
  const double cell = effectiveCellSize(cellSize, area);
  painter.save();
  // Antialiasing would blend square edges at fractional positions and leave visible seams.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setClipRect(QRectF(QPointF(0, 0), area));
  painter.setPen(Qt::NoPen);
  const int rows = int(std::ceil(area.height() / cell));
  const int columns = int(std::ceil(area.width() / cell));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The last column and row are trimmed to what remains of the area.
      const QRectF square(column * cell, row * cell, std::min(cell, area.width() - column * cell),
                          std::min(cell, area.height() - row * cell));
      painter.fillRect(square, (row + column) % 2 == 0 ? lightColor : darkColor);
    }
  }
  painter.restore();
}
