/*
 * Builds a cell's picture in two passes over a cell-sized image. The source is first scaled and
 * cut to cover the cell, then mirrored and turned in place. If the crop has a window, that part is
 * cut out and put through the same covering step again. Null pictures and empty cells give a null
 * image.
 */
#include "portrait_retouch/page/list/pr_thumbnail_crop.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr double kEdge = 0.001;

bool hasWindow(const PrCropValues& crop) {
  return crop.left > kEdge || crop.top > kEdge || crop.right < 1 - kEdge || crop.bottom < 1 - kEdge;
}

// Where a window of `fraction` of the box lies for its leading edge at `lead`: -1 at the start, 1 at the end.
double alignment(double lead, double fraction) {
  // A window as large as the box has no room to move, so it counts as centred.
  if (fraction >= 0.999) return 0;
  // A lead of 0.25 with a fraction of 0.5 gives 2 * 0.25 / 0.5 - 1 = 0, the centre.
  return std::clamp(2 * lead / std::clamp(1 - fraction, 0.000001, 1.0) - 1, -1.0, 1.0);
}

// Mirrors, quarter turns and angle about the centre of the cell-sized picture.
QImage turned(const QImage& cover, const PrCropValues& crop) {
  QImage out(cover.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre(cover.width() / 2.0, cover.height() / 2.0);
  painter.translate(centre);
  // C++ keeps the sign in a remainder, so -1 has to be brought to 3 here.
  const int turns = ((crop.rotation90 % 4) + 4) % 4;
  painter.rotate(90.0 * turns + crop.angle);
  // Painter transforms apply to the picture in reverse order: mirrored first, then turned, then
  // moved to the centre.
  painter.scale(crop.flipH ? -1 : 1, crop.flipV ? -1 : 1);
  // An odd turn of a non-square box swaps its sides.
  const QSizeF drawn = turns % 2 ? QSizeF(cover.height(), cover.width()) : QSizeF(cover.size());
  painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), cover);
  return out;
}

}  // namespace

QImage prCoverImage(const QImage& picture, QSize cell) {
  if (picture.isNull() || cell.isEmpty()) return {};
  const QImage scaled = picture.scaled(cell, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  // A 300 × 200 picture in an 80 × 80 cell is scaled to 120 × 80 and cut from x = 20.
  return scaled.copy((scaled.width() - cell.width()) / 2, (scaled.height() - cell.height()) / 2, cell.width(),
                     cell.height());
}

QImage prCroppedThumbnail(const QImage& picture, QSize cell, const PrCropValues& crop) {
  const QImage cover = prCoverImage(picture, cell);
  if (cover.isNull()) return {};
  const QImage box = turned(cover, crop);
  if (!hasWindow(crop)) return box;
  // The lower bound keeps a very thin or inverted crop from giving an empty window.
  const double wf = std::clamp(crop.right - crop.left, 0.01, 1.0);
  const double hf = std::clamp(crop.bottom - crop.top, 0.01, 1.0);
  const double ax = alignment(crop.left, wf);
  const double ay = alignment(crop.top, hf);
  const QSizeF window(box.width() * wf, box.height() * hf);
  // Turns the alignment back into pixels: 0 with a 40-wide window in an 80-wide box starts at 40 *
  // 1 / 2 = 20.
  const QPointF origin((box.width() - window.width()) * (ax + 1) / 2, (box.height() - window.height()) * (ay + 1) / 2);
  return prCoverImage(box.copy(QRectF(origin, window).toAlignedRect()), cell);
}
