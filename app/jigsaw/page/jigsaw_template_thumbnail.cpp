/*
 * Draws the two kinds of template thumbnail into a given area, each between a save and a restore
 * so that the caller's pen, brush, clip and transform survive.
 */
#include "jigsaw/page/jigsaw_template_thumbnail.h"

#include <QPainterPath>

#include <algorithm>

void paintJigsawGridThumbnail(QPainter& painter, const GridLayout& layout, const QRectF& area) {
  const double w = area.width();
  const double h = area.height();
  painter.save();
  painter.translate(area.topLeft());
  painter.setPen(QPen(QColor::fromRgba(0xFF18181A), 1));
  painter.setBrush(QColor::fromRgba(0xFF4A4A4A));
  for (const GridCell& cell : layout.cells) {
    // Half a pixel of inset keeps the 1-pixel outline inside the cell. With two columns over a
    // width of 46, the cells run from 0.5 to 22.5 and from 23.5 to 45.5.
    const QPointF topLeft(cell.colStart * w / layout.columns + 0.5, cell.rowStart * h / layout.rows + 0.5);
    const QPointF bottomRight(cell.colEnd * w / layout.columns - 0.5, cell.rowEnd * h / layout.rows - 0.5);
    painter.drawRect(QRectF(topLeft, bottomRight));
  }
  painter.restore();
}

void paintJigsawSvgThumbnail(QPainter& painter, const std::optional<QImage>& art, const QRectF& area) {
  painter.save();
  QPainterPath rounded;
  rounded.addRoundedRect(area, 2, 2);
  painter.setClipPath(rounded);
  if (!art || art->isNull()) {
    painter.fillRect(area, QColor(255, 255, 255, 38));
  } else {
    // The smaller ratio makes both sides fit: 104 x 52 in a 46-pixel square is drawn as 46 x 23,
    // centred.
    const double k = std::min(area.width() / art->width(), area.height() / art->height());
    const QSizeF drawn(art->width() * k, art->height() * k);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *art);
  }
  painter.restore();
}
