/*
 * Computes where the marks of a tiled watermark go and paints them. Text or picture measurements
 * become steps, drawLattice derives the extent and caps the steps, and markCentres lists the
 * positions at which the caller's function is run. Positions are in a frame turned by 45° with its
 * origin at the area's centre, so the extent has to reach the area's corners.
 */
#include "page/component/watermark/tiled_watermark_lattice.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tiled_watermark {

double halfExtent(QSizeF area, double step) {
  // The divisor is 2√2: on an axis at 45° the area reaches (width + height) / (2√2) from its
  // centre. For 300 × 100 and step 40 that is 141.4 + 60 = 201.4.
  return (area.width() + area.height()) / 2.8284271247461903 + 1.5 * step;
}

int columns(double extent, double stepX) { return static_cast<int>(std::ceil((2 * extent + stepX) / stepX)); }
int rows(double extent, double stepY) { return static_cast<int>(std::ceil((2 * extent + stepY) / stepY)); }

Steps capSteps(double extent, double stepX, double stepY) {
  Steps steps{stepX, stepY, 0};
  while (steps.enlargements < kMaxEnlargements) {
    const double marks = static_cast<double>(columns(extent, steps.x)) * rows(extent, steps.y);
    if (marks <= kMaxMarks) break;
    // The root spreads the excess over both axes. Rounding up can leave too many marks, hence the
    // loop: extent 1000 and steps of 50 give 41 × 41 = 1681 marks, steps of 102.5 give 21 × 21 =
    // 441, and 107.6 gives 20 × 20 = 400, which ends it.
    const double widen = std::sqrt(marks / kMaxMarks);
    steps.x *= widen;
    steps.y *= widen;
    ++steps.enlargements;
  }
  return steps;
}

Steps textSteps(QSizeF textSize, double gap, double factorX, double factorY) {
  const double mark = std::max(textSize.width(), textSize.height());
  return {factorX * (mark + gap), (mark + gap) * factorY, 0};
}

PictureMark pictureMark(QSize picture, double tileSize, double factorX, double factorY) {
  if (picture.width() <= 0 || picture.height() <= 0) return {};
  const double scale = std::min(tileSize / picture.width(), tileSize / picture.height());
  const QSizeF drawn(picture.width() * scale, picture.height() * scale);
  const double mark = std::max(drawn.width(), drawn.height());
  const double gap = tileSize * 0.55;
  // The lower bound keeps rows apart when `factorY` is small: a 200 × 100 picture in a tile of 100
  // has mark 100 and gap 55, so the row step is never below 146.75.
  return {drawn, {factorX * (mark + gap), std::max((mark + gap) * factorY, mark + 0.85 * gap), 0}};
}

std::vector<QPointF> markCentres(double extent, Steps steps) {
  std::vector<QPointF> centres;
  if (!(steps.x > 0) || !(steps.y > 0)) return centres;
  int row = 0;
  for (double y = -extent; y <= extent; y += steps.y, ++row) {
    // Starting one step outside the extent keeps the left edge covered even in the shifted rows:
    // with extent 100 and step 40, even rows start at -140 and odd ones at -120.
    const double start = -extent - steps.x + (row % 2 == 1 ? steps.x / 2 : 0);
    for (double x = start; x <= extent + steps.x; x += steps.x) centres.emplace_back(x, y);
  }
  return centres;
}

void drawLattice(QPainter& painter, QSizeF area, Steps steps, double rotation,
                 const std::function<void(QPainter&)>& drawMark) {
  // Measured with the steps before capping; the extent then stays fixed while capSteps widens
  // them.
  const double extent = halfExtent(area, std::max(steps.x, steps.y));
  const Steps capped = capSteps(extent, steps.x, steps.y);
  painter.save();
  painter.translate(area.width() / 2, area.height() / 2);
  painter.rotate(45);
  for (const QPointF& centre : markCentres(extent, capped)) {
    painter.save();
    painter.translate(centre);
    // `rotation` is in radians and adds to the lattice's 45°, turning each mark about its own
    // centre.
    if (std::abs(rotation) >= 1e-8) painter.rotate(rotation * 180 / std::numbers::pi);
    drawMark(painter);
    painter.restore();
  }
  painter.restore();
}

QSize rasterSize(QSizeF area, double devicePixelRatio) {
  const double ratio = std::min(devicePixelRatio, kMaxPixelRatio);
  const auto side = [ratio](double units) {
    return std::max(1, std::min(kMaxRasterSide, static_cast<int>(std::lround(units * ratio))));
  };
  return {side(area.width()), side(area.height())};
}

bool sameLayoutSize(QSizeF a, QSizeF b) {
  return std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}

}  // namespace tiled_watermark
