/*
 * Paints in three layers on one canvas: the background colour, the template's art, then the photos
 * in slot order. Slot shapes are given in stored jigsaw coordinates and are scaled to the output
 * on each axis. Art that cannot be drawn does not stop the export, and the photos still follow.
 */
#include "jigsaw/service/jigsaw_svg_image.h"

#include <QDebug>
#include <QPainter>

#include "jigsaw/data/svg_art_edit.h"
#include "jigsaw/service/jigsaw_photo_draw.h"
#include "jigsaw/service/jigsaw_svg_rasterizer.h"

void drawJigsawSvgBackground(QImage& canvas, const QString& artText) {
  const auto fail = [](const QString& why) { qWarning().noquote() << QStringLiteral("❌ 绘制SVG底图失败: ") + why; };
  // The slot elements are taken out first, or the art would be drawn with them where the photos
  // leave gaps.
  const auto removal = removeSvgSlotElements(artText);
  if (!removal) return fail(removal.error());
  qInfo().noquote() << QStringLiteral("🔍 原始SVG长度: %1").arg(artText.size());
  qInfo().noquote() << QStringLiteral("🔍 SVG根元素: ") + removal->rootName;
  qInfo().noquote() << QStringLiteral("🔍 移除了 %1 个插槽元素").arg(removal->removed);
  qInfo().noquote() << QStringLiteral("🔍 修改后SVG长度: %1").arg(removal->svgText.size());
  // The art is rasterised at the canvas size, so it can be drawn at the origin with no further
  // scaling.
  const auto raster = rasterizeJigsawSvg(removal->svgText, canvas.width(), canvas.height());
  if (!raster) return fail(raster.error());
  qInfo().noquote() << QStringLiteral("🔍 目标尺寸: %1x%2").arg(canvas.width()).arg(canvas.height());
  qInfo().noquote() << QStringLiteral("🔍 SVG已光栅化为: %1x%2").arg(raster->width()).arg(raster->height());
  // This painter ends with the function. The caller opens its own on the same image afterwards,
  // and an image can have only one active painter.
  QPainter painter(&canvas);
  painter.drawImage(0, 0, *raster);
  qInfo().noquote() << QStringLiteral("✅ SVG底图绘制完成（已按目标尺寸光栅化）");
}

QImage renderJigsawSvgImage(const JigsawSvgImageInput& input) {
  QImage canvas(input.frame.width, input.frame.height, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return canvas;
  canvas.fill(input.frame.background);
  if (input.artText) drawJigsawSvgBackground(canvas, *input.artText);
  // The stored size is a divisor below, so without it the result is the background and the art
  // alone.
  if (input.frame.jigsawWidth <= 0 || input.frame.jigsawHeight <= 0) return canvas;
  const double s = input.frame.scale > 0 ? input.frame.scale / 100 : 1;
  const double pw = input.frame.jigsawWidth * s;
  const double ph = input.frame.jigsawHeight * s;
  // For a jigsaw 1000 wide exported at 3000, sx is 3 and a slot 200 wide is drawn 600 wide.
  const double sx = double(input.frame.width) / input.frame.jigsawWidth;
  const double sy = double(input.frame.height) / input.frame.jigsawHeight;
  QPainter painter(&canvas);
  // The shorter of the two lists sets the end, so surplus slots or photos are ignored.
  for (qsizetype i = 0; i < input.layout.slots.size() && i < input.photos.size(); ++i) {
    if (!input.photos[i]) continue;
    const SvgPhotoSlot& slot = input.layout.slots[i];
    const QRectF rect(slot.bounds.left() * sx, slot.bounds.top() * sy, slot.bounds.width() * sx,
                      slot.bounds.height() * sy);
    // The outline gets the same scaling as the bounds, which keeps the clip aligned with the
    // photo's rectangle.
    const QPainterPath outline = QTransform::fromScale(sx, sy).map(slot.path);
    QPointF shift;
    if (i < input.frame.offsets.size()) {
      // This is the slot's size on screen when the pan was made. At scale 50 the 200-wide slot was
      // 100 wide, so an offset of 10 that is within the limit becomes 60 in the output.
      const QSizeF preview(slot.bounds.width() * pw / input.frame.jigsawWidth, slot.bounds.height() * ph / input.frame.jigsawHeight);
      shift = jigsawExportPanShift(input.frame.offsets[i], QSizeF(input.photos[i]->size()), preview, rect.size());
    }
    drawJigsawCoverPhoto(painter, *input.photos[i], rect, outline, shift, input.frame.transforms.value(i));
  }
  return canvas;
}
