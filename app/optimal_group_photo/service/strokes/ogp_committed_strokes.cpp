#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/data/ogp_stroke_dabs.h"
#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"
#include "optimal_group_photo/service/strokes/ogp_paint_layer.h"

namespace {

struct OgpBlurMask {
  std::vector<QPointF> dabs;
  QImage stamp;
  QRect bounds;
  double strength = 0;
};

QRect contentPixels(QSizeF content) {
  return QRect(0, 0, int(std::ceil(content.width())), int(std::ceil(content.height())));
}

QImage transparentPicture(QSizeF content) {
  QImage picture(contentPixels(content).size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  return picture;
}

std::vector<OgpEraserProtectionRegion> protectionsOf(const OgpCommittedStrokesJob& job,
                                                     const OgpRetouchStroke& stroke) {
  const auto found = job.protections.find(stroke.commitSeq);
  return found == job.protections.end() ? std::vector<OgpEraserProtectionRegion>{} : found->second;
}

}  // namespace

void ogpPaintMergedBlurStrokes(QPainter& canvas, const QImage& blurSource,
                               const std::vector<OgpRetouchStroke>& blurStrokes, OgpBrushStampCache& stamps,
                               const QImage& committed, QSizeF content, double blurScale) {
  if (blurSource.isNull()) return;
  std::vector<OgpBlurMask> masks;
  QRect bounds;
  double strengthSum = 0;
  for (const OgpRetouchStroke& stroke : blurStrokes) {
    const std::vector<QPointF> points = cloneStrokePoints(stroke);
    if (points.empty() || !(stroke.brushRadius > 0)) continue;
    std::vector<QPointF> dabs = cloneStrokeDabCenters(points, stroke.brushRadius);
    if (dabs.empty()) continue;
    const double strength = std::min(1.0, std::max(0.0, stroke.opacity));
    const QRect strokeBounds = ogpStrokeBounds(dabs, stroke.brushRadius, content);
    bounds |= strokeBounds;
    strengthSum += strength;
    masks.push_back({std::move(dabs), stamps.get(stroke.brushRadius, stroke.hardness), strokeBounds, strength});
  }
  if (masks.empty() || bounds.isEmpty()) return;
  const double meanStrength = strengthSum / double(masks.size());
  const auto paintMasks = [&](QPainter& layer) {
    for (const OgpBlurMask& mask : masks) {
      if (mask.bounds.isEmpty()) continue;
      OgpPaintLayer strokeLayer(layer, mask.bounds, mask.strength);
      ogpPaintBrushMask(strokeLayer.painter(), mask.dabs, mask.stamp);
    }
  };
  ogpPaintBlurMasked(canvas, blurSource, bounds, paintMasks, committed, content,
                     ogpBlurSigmaForStrength(meanStrength) * blurScale, meanStrength);
}

std::optional<QImage> ogpRenderCommittedStrokes(const OgpCommittedStrokesJob& job, OgpBrushStampCache& stamps,
                                                const std::function<bool()>& stillCurrent) {
  if (job.images.cloneSource.isNull() || job.strokes.empty() || contentPixels(job.content).isEmpty()) return QImage();
  std::vector<OgpRetouchStroke> blurStrokes;
  QImage picture = transparentPicture(job.content);
  {
    QPainter painter(&picture);
    for (const OgpRetouchStroke& stroke : job.strokes) {
      if (stroke.kind == kOgpStrokeKindBlur) {
        blurStrokes.push_back(stroke);
        continue;
      }
      if (!stillCurrent()) return std::nullopt;
      ogpPaintRetouchStroke(painter, stroke, job.images, stamps.get(stroke.brushRadius, stroke.hardness), job.content,
                            protectionsOf(job, stroke));
    }
  }
  if (blurStrokes.empty()) return picture;
  if (!stillCurrent()) return std::nullopt;
  // The blur reads the strokes drawn so far while it paints over a copy of them.
  const QImage others = picture;
  QPainter painter(&picture);
  ogpPaintMergedBlurStrokes(painter, job.images.blurOrCloneSource(), blurStrokes, stamps, others, job.content,
                            job.blurScale);
  painter.end();
  return picture;
}
