/*
 * Gives the pixmap 2 × `side` pixels at a ratio of 2, so `draw` still works in units of `side`.
 */
#include "pick_photo/page/package/pp_drawn_glyph.h"

QPixmap ppDrawnGlyph(int side, const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(side * 2, side * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return pixmap;
}
