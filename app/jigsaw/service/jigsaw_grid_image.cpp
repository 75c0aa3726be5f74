/*
 * Places the cells by proportions of the picture's shorter side and paints them in layout order,
 * first the shadow and then the photo. The same cell geometry is computed at the preview size as
 * well, so that a stored pan can be converted to the output. Shadows change the canvas memory
 * directly, which is why the painter is closed and reopened around them.
 */
#include "jigsaw/service/jigsaw_grid_image.h"

#include <QPainter>

#include <algorithm>

#include "jigsaw/service/jigsaw_cell_shadow.h"
#include "jigsaw/service/jigsaw_photo_draw.h"

QRectF jigsawGridCellRect(const GridLayout& layout, const GridCell& cell, double width, double height,
                          double borderWidth, double spacing) {
  const double side = std::min(width, height);
  const double b = borderWidth / 100 * side * 0.1;
  const double g = spacing / 100 * side * 0.1;
  // On a 1000 × 1000 picture with border and spacing 15, b and g are both 15, and two columns are
  // (1000 - 30 - 15) / 2 = 477.5 wide.
  const double cw = (width - 2 * b - (layout.columns - 1) * g) / layout.columns;
  const double rh = (height - 2 * b - (layout.rows - 1) * g) / layout.rows;
  const int spanC = cell.colEnd - cell.colStart;
  const int spanR = cell.rowEnd - cell.rowStart;
  // A cell covering several columns also takes in the gaps between them. In that example column 1
  // starts at 507.5 and ends at 985, and a cell over both columns is 970 wide.
  return QRectF(cell.colStart * cw + b + cell.colStart * g, cell.rowStart * rh + b + cell.rowStart * g,
                spanC * cw + (spanC - 1) * g, spanR * rh + (spanR - 1) * g);
}

namespace {

void drawCellShadows(QPainter& painter, QImage& canvas, const QRectF& cell, double c) {
  // The painter must not hold unflushed work while the pixels are changed directly.
  painter.end();
  // Two shadows are laid, shifted right and down: for c = 7.5 a wide one moved by 6 with sigma
  // 7.5, then a tighter, fainter one moved by 3.6 with sigma 4.5.
  const double o = 0.8 * c;
  const double p = 0.1 * c;
  drawJigsawBlurredShadow(canvas, QRectF(cell.x() - p + o, cell.y() - p + o, cell.width() + 2 * p, cell.height() + 2 * p),
                          c, 0.4);
  const double o2 = 0.6 * o;
  const double p2 = 0.5 * p;
  drawJigsawBlurredShadow(
      canvas, QRectF(cell.x() - p2 + o2, cell.y() - p2 + o2, cell.width() + 2 * p2, cell.height() + 2 * p2), 0.6 * c,
      0.2);
  // Beginning again resets the painter's state. Nothing is lost, since drawJigsawCoverPhoto sets
  // what it needs for each photo.
  painter.begin(&canvas);
}

}  // namespace

QImage renderJigsawGridImage(const JigsawGridImageInput& input) {
  QImage canvas(input.frame.width, input.frame.height, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return canvas;
  canvas.fill(input.frame.background);
  const double side = std::min(input.frame.width, input.frame.height);
  // The scale is a percentage, so 100 gives 1. A missing scale counts as 1 and a missing jigsaw
  // size as 1200.
  const double s = input.frame.scale > 0 ? input.frame.scale / 100 : 1;
  const double pw = (input.frame.jigsawWidth >= 1 ? input.frame.jigsawWidth : 1200) * s;
  const double ph = (input.frame.jigsawHeight >= 1 ? input.frame.jigsawHeight : 1200) * s;
  const double shadow = input.shadowBlur > 0 ? input.shadowBlur * side / 100 * 0.05 : 0;
  QPainter painter(&canvas);
  for (const GridCell& cell : input.layout.cells) {
    // A cell without a photo is skipped before its shadow is drawn, so it shows plain background.
    if (cell.index < 0 || cell.index >= input.photos.size() || !input.photos[cell.index]) continue;
    const QImage& photo = *input.photos[cell.index];
    const QRectF rect = jigsawGridCellRect(input.layout, cell, input.frame.width, input.frame.height, input.borderWidth,
                                           input.spacing);
    // Wide borders or gaps can use up the whole picture and leave a cell with no size.
    if (rect.width() <= 0 || rect.height() <= 0) continue;
    QPointF shift;
    if (cell.index < input.frame.offsets.size()) {
      const QRectF preview = jigsawGridCellRect(input.layout, cell, pw, ph, input.borderWidth, input.spacing);
      shift = jigsawExportPanShift(input.frame.offsets[cell.index], QSizeF(photo.size()), preview.size(), rect.size());
    }
    // The shadow must come before the cell's own photo, which then covers its middle.
    if (shadow > 0) drawCellShadows(painter, canvas, rect, shadow);
    QPainterPath clip;
    clip.addRect(rect);
    drawJigsawCoverPhoto(painter, photo, rect, clip, shift, input.frame.transforms.value(cell.index));
  }
  painter.end();
  return canvas;
}
