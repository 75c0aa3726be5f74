// The pattern that stands for transparency: squares from the top left, even ones light and odd ones dark,
// at most about 360 along the longer side.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>

#include "app_export.h"

struct APP_EXPORT PortraitMattingCheckerboardPainter {
  QColor lightColor = Qt::white;
  QColor darkColor = QColor(0xCC, 0xCC, 0xCC);
  double cellSize = 8;

  // The cell size used for an area: 8 for a size of 0 or less, never below the longer side ÷ 360.
  static double effectiveCellSize(double cellSize, QSizeF area);
  // Paints the pattern into the area at the painter's origin, clipped to it; nothing for an empty area.
  void paint(QPainter& painter, QSizeF area) const;
};
