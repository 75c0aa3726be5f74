/*
 * Draws the overlays and tool pictures as free functions that keep nothing between calls. The two
 * viewport overlays share paintTinted, which sets clip, pen and brush before it calls the shapes
 * back. Each painter saves the canvas state and restores it, so callers get their own pen, brush
 * and clip back.
 */
#include "optimal_group_photo/preview/ogp_retouch_painters.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"

namespace {

constexpr QRgb kOgpProtectionTeal = 0x2DD4BF;
constexpr QRgb kOgpSelectionGreen = 0x00E64B;
constexpr double kOgpProtectionFill = 0.18;
constexpr double kOgpSelectionFill = 0.22;
constexpr double kOgpOutlineOpacity = 0.88;
constexpr double kOgpOutlineWidth = 2;
constexpr double kOgpDashLength = 4;
constexpr double kOgpDashGap = 3;
constexpr double kOgpDashedCorner = 4;
constexpr double kOgpIconInset = 12;
constexpr double kOgpIconCorner = 2;
constexpr double kOgpIconStroke = 1.6;
constexpr double kOgpSmallestTip = 0.1;

QColor withOpacity(QRgb rgb, double opacity) {
  // fromRgb ignores the alpha byte, so colours written without one start opaque and take their
  // opacity from the next line.
  QColor colour = QColor::fromRgb(rgb);
  colour.setAlphaF(float(opacity));
  return colour;
}

// Fills and outlines shapes in one colour, clipped to the photo when its rectangle is known and not empty.
template <typename DrawShapes>
void paintTinted(QPainter& canvas, const std::optional<QRectF>& contentRect, QRgb rgb, double fill, DrawShapes draw) {
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  // This replaces a clip the caller had set, until restore() brings it back.
  if (contentRect && !contentRect->isEmpty()) canvas.setClipRect(*contentRect);
  // The outline is centred on the shape's edge, so along the photo's border the clip cuts its
  // outer unit.
  canvas.setPen(QPen(withOpacity(rgb, kOgpOutlineOpacity), kOgpOutlineWidth));
  canvas.setBrush(withOpacity(rgb, fill));
  draw();
  canvas.restore();
}

}  // namespace

void ogpPaintEraserProtections(QPainter& canvas, const OgpEraserProtectionPaint& paint) {
  if (paint.regions.empty()) return;
  paintTinted(canvas, paint.contentRect, kOgpProtectionTeal, kOgpProtectionFill, [&] {
    // Regions are drawn one by one, so overlapping fills add up: two layers of 18 % cover 1 - 0.82
    // * 0.82, about 33 %.
    for (const OgpViewportRegion& region : paint.regions) {
      if (region.shape == OgpEraserProtectionShape::ellipse) canvas.drawEllipse(region.rect);
      else canvas.drawRect(region.rect);
    }
  });
}

void ogpPaintAiInpaintSelection(QPainter& canvas, const OgpAiInpaintSelectionPaint& paint) {
  if (!paint.selection) return;
  paintTinted(canvas, paint.contentRect, kOgpSelectionGreen, kOgpSelectionFill,
              [&] { canvas.drawRect(*paint.selection); });
}

void ogpPaintDashedBorder(QPainter& canvas, QSizeF size, const QColor& colour) {
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 1);
  // In units of the pen's width, which is 1; the pattern ends with the outline, cutting its last dash.
  pen.setDashPattern({kOgpDashLength, kOgpDashGap});
  // Qt's default square cap would lengthen each dash by half a pen width at both ends, making
  // dashes of 5 and gaps of 2.
  pen.setCapStyle(Qt::FlatCap);
  canvas.setPen(pen);
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRoundedRect(QRectF(QPointF(0, 0), size), kOgpDashedCorner, kOgpDashedCorner);
  canvas.restore();
}

void ogpPaintShapeIcon(QPainter& canvas, QSizeF size, OgpEraserProtectionShape shape, const QColor& colour) {
  // A size of 40 × 40 leaves a box of 16 × 16; both sides must exceed 24 for any box to remain.
  const QRectF box = QRectF(QPointF(0, 0), size).adjusted(kOgpIconInset, kOgpIconInset, -kOgpIconInset, -kOgpIconInset);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setPen(QPen(colour, kOgpIconStroke));
  canvas.setBrush(Qt::NoBrush);
  if (shape == OgpEraserProtectionShape::ellipse) canvas.drawEllipse(box);
  else canvas.drawRoundedRect(box, kOgpIconCorner, kOgpIconCorner);
  canvas.restore();
}

double ogpBrushTipRadius(QSizeF box, double sizeFraction) {
  // In a box of 40 × 30, a fraction of 0.5 gives 15 * 0.5 = 7.5, and 0.02 counts as 0.1 and gives
  // 1.5.
  return std::min(box.width(), box.height()) / 2 * std::min(1.0, std::max(kOgpSmallestTip, sizeFraction));
}

void ogpPaintBrushTip(QPainter& canvas, QPointF centre, double radius, double hardness) {
  const double h = std::min(1.0, std::max(0.0, hardness));
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setPen(Qt::NoPen);
  // A hard tip needs the plain brush: at hardness 1 both gradient stops would share one position,
  // where the second replaces the first and leaves only transparent white.
  if (h >= kOgpHardBrush) {
    canvas.setBrush(Qt::white);
  } else {
    QRadialGradient gradient(centre, radius);
    // Inside the first stop the gradient keeps that stop's colour. With hardness 0.5 and radius 20
    // the tip is opaque up to 10 and half transparent at 15.
    gradient.setColorAt(h, QColor(255, 255, 255, 255));
    gradient.setColorAt(1, QColor(255, 255, 255, 0));
    canvas.setBrush(gradient);
  }
  canvas.drawEllipse(centre, radius, radius);
  canvas.restore();
}
