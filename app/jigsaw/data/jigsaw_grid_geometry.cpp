/*
 * Computes where the canvas and the cells of a grid lie in the view, and which cell a point hits.
 * jigsawGridGeometry derives scale, border, spacing and canvas from the state, and the cell
 * functions work from that result. Cell rectangles are relative to the area inside the border;
 * cellInArea moves them into view coordinates.
 */
#include "jigsaw/data/jigsaw_grid_geometry.h"

#include <algorithm>

// Takes the larger scale that still fits, held between 0.05 and 4. 2000 x 1000 in 800 x 600 gives
// 0.4; 100 x 100 would fit at 6 and is held at 4.
double jigsawAutoScale(double width, double height, double maxWidth, double maxHeight) {
  const double fit = std::min(maxWidth / width, maxHeight / height);
  return std::min(std::max(fit, 0.05), 4.0);
}

// With an inner width of 920, two columns and spacing 16, a unit is 452 wide, so the second column
// starts at 468 and ends at 920.
QRectF JigsawGridGeometry::cellRect(const GridLayout& layout, const GridCell& cell) const {
  const double uw = (inner.width() - (layout.columns - 1) * spacing) / layout.columns;
  const double uh = (inner.height() - (layout.rows - 1) * spacing) / layout.rows;
  const int spanC = cell.colEnd - cell.colStart;
  const int spanR = cell.rowEnd - cell.rowStart;
  return QRectF(cell.colStart * uw + cell.colStart * spacing, cell.rowStart * uh + cell.rowStart * spacing,
                spanC * uw + (spanC - 1) * spacing, spanR * uh + (spanR - 1) * spacing);
}

QRectF JigsawGridGeometry::cellInArea(const GridLayout& layout, const GridCell& cell) const {
  return cellRect(layout, cell).translated(canvas.topLeft() + QPointF(border, border));
}

JigsawGridGeometry jigsawGridGeometry(const JigsawToolState& state, double maxWidth, double maxHeight) {
  const double w = state.jigsawWidth >= 1 ? state.jigsawWidth : 1200;
  const double h = state.jigsawHeight >= 1 ? state.jigsawHeight : 1200;
  JigsawGridGeometry g;
  // The stored scale is a percentage, while g.scale is a plain factor.
  g.scale = state.needsAutoScale ? jigsawAutoScale(w, h, maxWidth, maxHeight) : state.scale / 100;
  const double wc = w * g.scale;
  const double hc = h * g.scale;
  g.side = std::min(wc, hc);
  g.border = state.borderWidth / 100 * g.side * 0.1;
  g.spacing = state.spacing / 100 * g.side * 0.1;
  g.shadow = state.shadowBlur > 0 ? state.shadowBlur * g.side / 100 * 0.05 : 0;
  // The canvas is centred in the view and then moved by the drag offset.
  g.canvas = QRectF(maxWidth / 2 - wc / 2 + state.dragOffset.x(), maxHeight / 2 - hc / 2 + state.dragOffset.y(), wc, hc);
  g.inner = QSizeF(wc - 2 * g.border, hc - 2 * g.border);
  return g;
}

// p must be relative to the area inside the border, like cellRect. Edges are inclusive, so where
// cells touch the first in the list wins. The result is the cell's index field, not its position
// in the list; a point in a gap gives nullopt.
std::optional<int> jigsawFindCellAt(const GridLayout& layout, const JigsawGridGeometry& geometry, QPointF p) {
  for (const GridCell& cell : layout.cells) {
    const QRectF r = geometry.cellRect(layout, cell);
    if (r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom()) return cell.index;
  }
  return std::nullopt;
}
