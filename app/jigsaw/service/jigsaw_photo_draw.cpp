/*
 * Holds the cover-fit arithmetic shared by pan limits and drawing: the photo is scaled by the
 * larger of the two side ratios, so it fills the cell and overhangs on at most one axis. A stored
 * pan is first turned into an output shift, which the drawing then applies to the photo's centre.
 */
#include "jigsaw/service/jigsaw_photo_draw.h"

#include <algorithm>
#include <cmath>

QPointF jigsawMaxPanOffset(QSizeF photo, QSizeF cell) {
  if (photo.width() <= 0 || photo.height() <= 0) return {};
  const double k = std::max(cell.width() / photo.width(), cell.height() / photo.height());
  // A 3000 × 2000 photo in a 300 × 300 cell gets k = 0.15 and is drawn 450 × 300, so it may move
  // 75 sideways and 0 up or down.
  return QPointF(std::max(photo.width() * k - cell.width(), 0.0) / 2, std::max(photo.height() * k - cell.height(), 0.0) / 2);
}

QPointF jigsawExportPanShift(QPointF storedOffset, QSizeF photo, QSizeF previewCell, QSizeF outputCell) {
  if (previewCell.width() <= 0 || previewCell.height() <= 0) return {};
  const QPointF limit = jigsawMaxPanOffset(photo, previewCell);
  // Limits never cross (both are at least 0), so plain min/max clamps.
  const double dx = std::min(std::max(storedOffset.x(), -limit.x()), limit.x());
  const double dy = std::min(std::max(storedOffset.y(), -limit.y()), limit.y());
  // With that limit a stored x of 100 is cut to 75 and becomes 300 in an output cell 1200 wide.
  return QPointF(dx * outputCell.width() / previewCell.width(), dy * outputCell.height() / previewCell.height());
}

void drawJigsawCoverPhoto(QPainter& painter, const QImage& photo, const QRectF& cell, const QPainterPath& clip,
                          QPointF shift, ImageTransform flips) {
  if (photo.isNull() || cell.width() <= 0 || cell.height() <= 0) return;
  const double k = std::max(cell.width() / photo.width(), cell.height() / photo.height());
  const QSizeF drawn(photo.width() * k, photo.height() * k);
  // Scaled once by area averaging: a plain smooth draw of a 24-MP photo into a small cell would alias.
  const QImage scaled = photo.scaled(std::max(1, int(std::ceil(drawn.width()))),
                                     std::max(1, int(std::ceil(drawn.height()))), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The clip is set before the transform below, so the outline stays in canvas coordinates and is
  // neither shifted nor mirrored.
  painter.setClipPath(clip, Qt::IntersectClip);
  // Translating before scaling puts the mirror axis through the photo's centre and keeps a flip
  // from reversing the shift.
  painter.translate(cell.center() + shift);
  painter.scale(flips.flipHorizontal ? -1 : 1, flips.flipVertical ? -1 : 1);
  // The target uses the exact fractional size, not the rounded-up size of the scaled copy.
  painter.drawImage(QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), scaled);
  painter.restore();
}
