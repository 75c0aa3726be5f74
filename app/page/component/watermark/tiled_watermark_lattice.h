// The geometry of a tiled watermark: marks on a lattice turned by 45° about the area's centre, odd rows
// shifted by half a step, the steps widened until the lattice holds at most about 400 marks. Drawn into an
// off-screen raster of capped resolution, which the screen stretches over the area.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <vector>

#include "app_export.h"

namespace tiled_watermark {

inline constexpr int kMaxMarks = 400;
inline constexpr int kMaxEnlargements = 8;
inline constexpr int kMaxRasterSide = 4096;
inline constexpr double kMaxPixelRatio = 1.2;

struct Steps {
  double x = 0;
  double y = 0;
  int enlargements = 0;
};

// Half the extent of the area seen in the turned frame, plus one and a half steps.
APP_EXPORT double halfExtent(QSizeF area, double step);
// Widens both steps, at most eight times, until columns × rows is at most 400.
APP_EXPORT Steps capSteps(double halfExtent, double stepX, double stepY);
APP_EXPORT int columns(double halfExtent, double stepX);
APP_EXPORT int rows(double halfExtent, double stepY);

// A text mark of laid-out size tw × th: steps from the larger side and the gap.
APP_EXPORT Steps textSteps(QSizeF textSize, double gap, double factorX, double factorY);

// A picture mark: the picture fitted into a `tileSize` square, and its steps.
struct PictureMark {
  QSizeF drawn;
  Steps steps;
};
// None drawn (an empty size) when a side of the picture is not above 0.
APP_EXPORT PictureMark pictureMark(QSize picture, double tileSize, double factorX, double factorY);

// The mark centres in the turned frame (origin at the area's centre), row by row.
APP_EXPORT std::vector<QPointF> markCentres(double halfExtent, Steps steps);

// Draws the lattice for an area into `painter` (whose coordinates are the area's units): `drawMark` draws
// one mark centred at the painter's origin.
APP_EXPORT void drawLattice(QPainter& painter, QSizeF area, Steps steps, double rotation,
                            const std::function<void(QPainter&)>& drawMark);

// The raster for an area at a screen's pixel ratio (capped at 1.2), each side rounded and kept to 1 … 4096.
APP_EXPORT QSize rasterSize(QSizeF area, double devicePixelRatio);
// Equal for the raster: both sides differ by less than half a unit.
APP_EXPORT bool sameLayoutSize(QSizeF a, QSizeF b);

}  // namespace tiled_watermark
