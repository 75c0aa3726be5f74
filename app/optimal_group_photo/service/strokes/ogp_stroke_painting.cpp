/*
 * Paints retouch strokes onto a caller's canvas, which must already be in content coordinates. A
 * stroke becomes dab centres, the dabs give clipped pixel bounds, and a layer of that size
 * receives the brush mask first and then an image that stays only where the mask has coverage. The
 * mask has to come before the fill, because the fill multiplies by whatever alpha is already
 * there. Nothing is kept between calls, so strokes stack in the order the caller paints them.
 */
#include "optimal_group_photo/service/strokes/ogp_stroke_painting.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/data/ogp_stroke_dabs.h"
#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"
#include "optimal_group_photo/service/strokes/ogp_paint_layer.h"

namespace {

// From this strength up the blur counts as complete: the sharp copy is skipped and the blur is
// drawn at opacity 1.
constexpr double kOgpFullStrength = 0.999;

// The argument order matters for NaN: std::max(0.0, NaN) returns its first argument, so NaN ends
// as 0.
double unit(double value) { return std::min(1.0, std::max(0.0, value)); }

QRectF contentRect(QSizeF content) { return QRectF(QPointF(0, 0), content); }

// Draws an image stretched onto the content, shifted by `offset`, into a layer that keeps only what lies under
// the mask already on `canvas`. Where the shifted image does not reach, the mask is cleared as well.
void fillMaskWith(QPainter& canvas, QRect bounds, const QImage& image, QSizeF content, QPointF offset) {
  // SourceIn leaves image × mask alpha and drops the mask's own colour. The layer ends with this
  // function, so the fill is finished before the caller's surrounding layer closes.
  OgpPaintLayer layer(canvas, bounds, 1, QPainter::CompositionMode_SourceIn);
  layer.painter().setRenderHint(QPainter::SmoothPixmapTransform);
  layer.painter().drawImage(contentRect(content).translated(offset), image);
}

}  // namespace

// A dab at (10.5, 20) with radius 4 spans x 6.5 to 14.5 and y 16 to 24, which widens outward to a
// 9 × 8 pixel rectangle at (6, 16). Dabs wholly outside the content give an empty rectangle, which
// the stroke painters take as nothing to draw.
QRect ogpStrokeBounds(const std::vector<QPointF>& dabs, double radius, QSizeF content) {
  if (dabs.empty() || !(radius > 0)) return {};
  QRectF united;
  for (const QPointF& dab : dabs) united |= QRectF(dab.x() - radius, dab.y() - radius, 2 * radius, 2 * radius);
  const QRect canvas(0, 0, int(std::ceil(content.width())), int(std::ceil(content.height())));
  return united.toAlignedRect() & canvas;
}

// Two dabs of coverage 0.5 on one pixel give 0.75. The save and restore keep the lighten mode and
// the switched-off hints from reaching the fill that follows on the same painter.
void ogpPaintBrushMask(QPainter& canvas, const std::vector<QPointF>& dabs, const QImage& stamp) {
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  canvas.setRenderHint(QPainter::Antialiasing, false);
  canvas.setCompositionMode(QPainter::CompositionMode_Lighten);
  // A dab names the stamp's centre while drawImage wants its top-left corner. Dividing by 2.0
  // keeps the half pixel of odd sizes: a 9 pixel stamp moves by 4.5.
  const QPointF half(stamp.width() / 2.0, stamp.height() / 2.0);
  for (const QPointF& dab : dabs) canvas.drawImage(dab - half, stamp);
  canvas.restore();
}

void ogpPunchEraserProtectionsFromMask(QPainter& canvas, const std::vector<OgpEraserProtectionRegion>& regions) {
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  // DestinationOut looks only at the source's alpha, so the opaque brush removes the mask
  // completely and its colour has no effect.
  canvas.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(Qt::white);
  for (const OgpEraserProtectionRegion& region : regions) {
    if (region.shape == OgpEraserProtectionShape::ellipse) canvas.drawEllipse(region.rect);
    else canvas.drawRect(region.rect);
  }
  canvas.restore();
}

QImage ogpIntermediateComposite(const QImage& image, const QImage& committed, QRect bounds, QSizeF content) {
  QImage composite(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  composite.fill(Qt::transparent);
  QPainter painter(&composite);
  // Shifts the bounds' corner to pixel (0, 0), so the images below can still be placed in content
  // coordinates.
  painter.translate(-bounds.topLeft());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(contentRect(content), image);
  if (!committed.isNull()) painter.drawImage(contentRect(content), committed);
  return composite;
}

void ogpPaintCloneStroke(QPainter& canvas, const QImage& cloneSource, const std::vector<QPointF>& points,
                         QPointF sourcePoint, const QImage& stamp, QSizeF content, double radius, double opacity) {
  if (points.empty() || !(radius > 0) || cloneSource.isNull()) return;
  const std::vector<QPointF> dabs = cloneStrokeDabCenters(points, radius);
  const QRect bounds = ogpStrokeBounds(dabs, radius, content);
  if (bounds.isEmpty()) return;
  // Opacity applies to the finished stroke, not to each dab: at 0.5, two fully covering dabs that
  // overlap still give 0.5 instead of building up to 0.75.
  OgpPaintLayer layer(canvas, bounds, unit(opacity));
  ogpPaintBrushMask(layer.painter(), dabs, stamp);
  // Every dab copies from the same offset: the source point shows at the first dab.
  fillMaskWith(layer.painter(), bounds, cloneSource, content, dabs.front() - sourcePoint);
}

void ogpPaintEraserDabs(QPainter& canvas, const QImage& workingBase, const std::vector<QPointF>& dabs,
                        const QImage& stamp, const std::vector<OgpEraserProtectionRegion>& regions, QSizeF content,
                        double radius, double opacity) {
  if (dabs.empty() || workingBase.isNull()) return;
  // A radius that is not positive is caught here too, since the bounds then come back empty.
  const QRect bounds = ogpStrokeBounds(dabs, radius, content);
  if (bounds.isEmpty()) return;
  OgpPaintLayer layer(canvas, bounds, unit(opacity));
  ogpPaintBrushMask(layer.painter(), dabs, stamp);
  // The regions must be cut after the dabs are down and before the fill: the fill then finds no
  // coverage there and leaves the canvas as it was.
  ogpPunchEraserProtectionsFromMask(layer.painter(), regions);
  fillMaskWith(layer.painter(), bounds, workingBase, content, QPointF(0, 0));
}

void ogpPaintEraserStroke(QPainter& canvas, const QImage& workingBase, const std::vector<QPointF>& points,
                          const QImage& stamp, const std::vector<OgpEraserProtectionRegion>& regions, QSizeF content,
                          double radius, double opacity) {
  ogpPaintEraserDabs(canvas, workingBase, cloneStrokeDabCenters(points, radius), stamp, regions, content, radius,
                     opacity);
}

void ogpPaintBlurStroke(QPainter& canvas, const QImage& blurSource, const std::vector<QPointF>& points,
                        const QImage& stamp, const QImage& committed, QSizeF content, double radius,
                        double strength) {
  if (points.empty() || !(radius > 0) || blurSource.isNull()) return;
  const std::vector<QPointF> dabs = cloneStrokeDabCenters(points, radius);
  const QRect bounds = ogpStrokeBounds(dabs, radius, content);
  if (bounds.isEmpty()) return;
  ogpPaintBlurMasked(canvas, blurSource, bounds,
                     [&](QPainter& layer) { ogpPaintBrushMask(layer, dabs, stamp); }, committed, content,
                     ogpBlurSigmaForStrength(strength), strength);
}

void ogpPaintBlurMasked(QPainter& canvas, const QImage& image, QRect bounds, const OgpMaskPainter& mask,
                        const QImage& committed, QSizeF content, double sigma, double strength) {
  const double s = unit(strength);
  // What is on screen already, earlier clone and eraser strokes included.
  const QImage composite = ogpIntermediateComposite(image, committed, bounds, content);
  OgpPaintLayer masked(canvas, bounds);
  mask(masked.painter());
  // Sharp and blurred copies gather in this one layer and meet the mask once; applying SourceIn
  // for each would make the second replace the first. Locals are destroyed in reverse order, so
  // the declarations must stay nested from outermost to innermost.
  OgpPaintLayer underMask(masked.painter(), bounds, 1, QPainter::CompositionMode_SourceIn);
  if (s < kOgpFullStrength) {
    // The braces end this layer before the blurred one opens, which puts the sharp copy
    // underneath.
    OgpPaintLayer sharp(underMask.painter(), bounds, 1 - s);
    sharp.painter().drawImage(bounds.topLeft(), composite);
  }
  if (!(s > 0)) return;
  OgpPaintLayer blurred(underMask.painter(), bounds, s < kOgpFullStrength ? s : 1);
  blurred.blurOnClose(sigma);
  blurred.painter().drawImage(bounds.topLeft(), composite);
}

void ogpPaintRetouchStroke(QPainter& canvas, const OgpRetouchStroke& stroke, const OgpRetouchImages& images,
                           const QImage& stamp, QSizeF content, const std::vector<OgpEraserProtectionRegion>& regions) {
  const std::vector<QPointF> points = cloneStrokePoints(stroke);
  const double radius = stroke.brushRadius;
  switch (stroke.kind) {
    case kOgpStrokeKindEraser:
      ogpPaintEraserStroke(canvas, images.workingBase, points, stamp, regions, content, radius, stroke.opacity);
      return;
    // The stored points already are the dab centres here, so they skip the spacing step that the
    // plain eraser stroke goes through.
    case kOgpStrokeKindEraserDabs:
      ogpPaintEraserDabs(canvas, images.workingBase, points, stamp, regions, content, radius, stroke.opacity);
      return;
    case kOgpStrokeKindBlur:
      // The null committed picture means a stroke painted this way blurs its source image alone,
      // without earlier strokes.
      ogpPaintBlurStroke(canvas, images.blurOrCloneSource(), points, stamp, QImage(), content, radius,
                         stroke.opacity);
      return;
    // Any kind not named above is painted as a clone stroke.
    default:
      ogpPaintCloneStroke(canvas, images.cloneSource, points, QPointF(stroke.sourceX, stroke.sourceY), stamp, content,
                          radius, stroke.opacity);
  }
}
