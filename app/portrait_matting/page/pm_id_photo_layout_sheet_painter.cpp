/*
 * Paints a print sheet in sheet pixels: white paper, then each tile's fill, image and outline at
 * the geometry's origins, and last the cut guides, so that they lie over the tiles. The guide
 * positions come from the same origins and tile size as the tiles.
 */
#include "portrait_matting/page/pm_id_photo_layout_sheet_painter.h"

#include <algorithm>
#include <cmath>

namespace {

void addOnce(std::vector<int>& values, int value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

}  // namespace

// Tiles in one column or row share their edges, so each position is kept once. Origins at x 10 and
// 110 with a width of 100 give 10, 110 and 210, not 110 twice.
PmSheetGuides pmSheetGuides(const IdPhotoLayoutGeometry& geometry) {
  PmSheetGuides guides;
  for (const QPointF& origin : geometry.origins) {
    const int x = static_cast<int>(std::lround(origin.x()));
    const int y = static_cast<int>(std::lround(origin.y()));
    addOnce(guides.xs, x);
    addOnce(guides.xs, x + geometry.tileWidthOnSheet());
    addOnce(guides.ys, y);
    addOnce(guides.ys, y + geometry.tileHeightOnSheet());
  }
  return guides;
}

void paintTileInRect(QPainter& painter, const QRectF& rect, const QImage& image, bool rotated) {
  if (rect.isEmpty() || image.isNull()) return;
  painter.save();
  painter.setClipRect(rect);
  QRectF target = rect;
  // Moves the origin to the lower left corner and turns a quarter counterclockwise, so x runs up
  // the tile and y to the right. A 30×40 place thus takes the image as 40×30.
  if (rotated) {
    painter.translate(rect.bottomLeft());
    painter.rotate(-90);
    target = QRectF(0, 0, rect.height(), rect.width());
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

void paintIdPhotoLayoutSheet(QPainter& painter, const IdPhotoLayoutGeometry& geometry, const QImage& tile,
                             bool cropLines) {
  painter.fillRect(QRectF(0, 0, geometry.sheetWidthPx, geometry.sheetHeightPx), Qt::white);
  const QSizeF tileSize(geometry.tileWidthOnSheet(), geometry.tileHeightOnSheet());
  QPen outline{QColor::fromRgba(kPmSheetTileOutline)};
  outline.setWidth(1);
  for (const QPointF& origin : geometry.origins) {
    const QRectF rect(origin, tileSize);
    painter.fillRect(rect, QColor::fromRgba(kPmSheetTileFill));
    paintTileInRect(painter, rect, tile, geometry.photoRotated);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
  }
  if (!cropLines) return;
  const PmSheetGuides guides = pmSheetGuides(geometry);
  QPen guide{QColor::fromRgba(kPmSheetGuide)};
  guide.setWidth(1);
  painter.setPen(guide);
  for (const int x : guides.xs) painter.drawLine(QPointF(x, 0), QPointF(x, geometry.sheetHeightPx));
  for (const int y : guides.ys) painter.drawLine(QPointF(0, y), QPointF(geometry.sheetWidthPx, y));
}
