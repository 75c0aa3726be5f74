/*
 * Draws the parts of a template preview with the caller's painter, taking sizes, offsets and flips
 * from the state passed in and keeping nothing between calls. A cell's photo is sized from its
 * known pixel size, moved by its clamped offset and then drawn mirrored inside the cell's clip.
 * Each painting function leaves the painter's settings as it found them, so callers can combine
 * them freely.
 */
#include "jigsaw/page/jigsaw_preview_paint.h"

#include <algorithm>
#include <cmath>

#include "jigsaw/service/jigsaw_cell_shadow.h"
#include "jigsaw/service/jigsaw_photo_draw.h"

FilePickerTypeGroup jigsawPhotoPickerGroup() {
  return FilePickerTypeGroup{QStringLiteral("图片"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
}

// An index outside the list and an entry without a size are treated alike.
QSizeF jigsawPhotoSizeOr(const JigsawToolState& state, int index, QSizeF cell) {
  if (index >= 0 && index < state.imageSizes.size() && state.imageSizes[index]) return QSizeF(*state.imageSizes[index]);
  return cell;
}

// A photo without a stored offset starts at (0, 0). With a limit of (50, 0), an offset of 40 moved
// by 30 stops at 50, and y stays 0 whatever the delta.
QPointF jigsawPannedOffset(const JigsawToolState& state, int index, QSizeF cell, QPointF delta) {
  const QPointF limit = jigsawMaxPanOffset(jigsawPhotoSizeOr(state, index, cell), cell);
  const QPointF now = state.imageCellOffsets.value(index) + delta;
  return QPointF(std::min(std::max(now.x(), -limit.x()), limit.x()), std::min(std::max(now.y(), -limit.y()), limit.y()));
}

namespace {

// The photo drawn over `target`, mirrored about the target's centre as its flips say.
void drawFlipped(QPainter& painter, const QImage& photo, const QRectF& target, ImageTransform flips) {
  painter.save();
  // With the origin at the centre, a scale of -1 mirrors the photo in place; about the painter's
  // own origin it would land elsewhere.
  painter.translate(target.center());
  painter.scale(flips.flipHorizontal ? -1 : 1, flips.flipVertical ? -1 : 1);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The decoded photo covers the target in its own proportions: 300x150 over 100x100 scales by
  // 0.667 to 200x100. It may thus reach beyond the target, and the caller's clip has to cut it.
  const double k = std::max(target.width() / photo.width(), target.height() / photo.height());
  const QSizeF drawn(photo.width() * k, photo.height() * k);
  painter.drawImage(QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), photo);
  painter.restore();
}

}  // namespace

void paintJigsawCellPhoto(QPainter& painter, const JigsawToolState& state, int index, const std::optional<QImage>& photo,
                          const QRectF& box, const QPainterPath& clip) {
  // Uses the size from the state, not that of the decoded image, so placement does not depend on
  // the decoding width. A 400x200 photo in a 100x100 box is drawn 200x100.
  const QSizeF size = jigsawPhotoSizeOr(state, index, box.size());
  const double k = std::max(box.width() / size.width(), box.height() / size.height());
  // A zero delta only clamps: an offset stored for a larger cell is brought back within the limits
  // of the present box.
  const QPointF offset = jigsawPannedOffset(state, index, box.size(), QPointF());
  const QSizeF drawn(size.width() * k, size.height() * k);
  const QRectF target(box.center() + offset - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
  painter.save();
  // Intersecting keeps a clip the caller has already set.
  painter.setClipPath(clip, Qt::IntersectClip);
  if (photo && !photo->isNull()) drawFlipped(painter, *photo, target, state.imageTransforms.value(index));
  else painter.fillRect(box, QColor(255, 255, 255, 26));  // still decoding
  painter.restore();
}

void paintJigsawEmptyCell(QPainter& painter, const QRectF& box) {
  painter.fillRect(box, Qt::white);
  // Leaves one pixel of the white fill as a border.
  const QRectF inner = box.adjusted(1, 1, -1, -1);
  painter.fillRect(inner, QColor::fromRgba(0xFFF3F2F1));
  // The plus of the add glyph, drawn: the toolkit's own icon font is not installed here.
  const double arm = std::min(box.width(), box.height()) / 12;
  painter.save();
  // A 120-pixel cell gives an arm of 10, so a plus 20 wide with a pen of 2; in small cells the pen
  // stays at 1.
  painter.setPen(QPen(QColor(0, 0, 0, 77), std::max(1.0, arm / 5)));
  painter.drawLine(inner.center() - QPointF(arm, 0), inner.center() + QPointF(arm, 0));
  painter.drawLine(inner.center() - QPointF(0, arm), inner.center() + QPointF(0, arm));
  painter.restore();
}

void paintJigsawCellShadow(QPainter& painter, const QRectF& box, double v) {
  // The margin of 5 * v has to hold the farthest layer: offset 0.8, spread 0.1 and three sigmas
  // reach 3.9 * v. Larger values in the layers below need a larger margin, or the blur is cut off.
  const double margin = 3 * v + 2 * v;
  const QRectF area = box.adjusted(-margin, -margin, margin, margin);
  // The size is rounded to whole pixels, so one more is added in each direction to keep the edge
  // from being lost.
  QImage shadow(area.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  // The shadow is drawn in the image's own coordinates, whose origin is the corner of `area`.
  const QRectF local = box.translated(-area.topLeft());
  const auto layer = [&](double offset, double spread, double sigma, double opacity) {
    drawJigsawBlurredShadow(shadow, local.adjusted(-spread, -spread, spread, spread).translated(offset, offset),
                            sigma, opacity);
  };
  layer(0.8 * v, 0.1 * v, v, 0.4);
  layer(0.48 * v, 0.05 * v, 0.6 * v, 0.2);
  painter.drawImage(area.topLeft(), shadow);
}

void paintJigsawCellFrames(QPainter& painter, const QPainterPath& clip, const QRectF& box, bool selected,
                           bool dropTarget) {
  painter.save();
  painter.setClipPath(clip, Qt::IntersectClip);
  painter.setBrush(Qt::NoBrush);
  if (dropTarget) {
    QColor fill = kJigsawAccent;
    fill.setAlphaF(0.1);
    painter.fillRect(box, fill);
    painter.setPen(QPen(kJigsawAccent, 2));
    painter.drawRect(box.adjusted(1, 1, -1, -1));
  }
  if (selected) {
    painter.setPen(QPen(kJigsawAccent, 3));
    // Insetting by half the pen keeps the whole stroke inside the box, where the clip would
    // otherwise cut its outer half. Drawn last, this frame lies over the drop frame when a cell
    // has both.
    painter.drawRect(box.adjusted(1.5, 1.5, -1.5, -1.5));
  }
  painter.restore();
}

void paintJigsawDragImage(QPainter& painter, const JigsawToolState& state, int index, const std::optional<QImage>& photo,
                          QPointF centre) {
  const QRectF box(centre - QPointF(50, 50), QSizeF(100, 100));
  painter.save();
  painter.setOpacity(0.8);
  QPainterPath rounded;
  rounded.addRoundedRect(box, 4, 4);
  // Filled before the clip is set, because the shadow reaches 2 pixels beyond the rounded box.
  // Without a decoded photo it is all that appears.
  painter.fillPath(rounded.translated(2, 2), QColor(0, 0, 0, 77));
  painter.setClipPath(rounded);
  if (photo && !photo->isNull()) drawFlipped(painter, *photo, box, state.imageTransforms.value(index));
  painter.restore();
}
