/*
 * Draws a job's strokes into one picture by asking for the stroke layers and laying them over each
 * other. The merged blur is the step that layer rendering calls back into: it gathers a mask per
 * usable blur stroke, then hands their joint bounds, mean strength and a mask-painting callback to
 * a single blur pass. Stamps come from the cache the caller passes in.
 */
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/data/ogp_stroke_dabs.h"
#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"
#include "optimal_group_photo/service/strokes/ogp_paint_layer.h"
#include "optimal_group_photo/service/strokes/ogp_stroke_layers.h"

namespace {

// What one blur stroke needs when its mask is painted. The masks are gathered first because the
// joint bounds and the mean strength must be known before the blur starts.
struct OgpBlurMask {
  std::vector<QPointF> dabs;
  QImage stamp;
  QRect bounds;
  double strength = 0;
};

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
  // Strengths 0.4 and 0.8 give a mean of 0.6 and a sigma of 0.6 × 1.1 + 0.65 = 1.31, which a
  // `blurScale` of 2 doubles to 2.62. A stroke whose bounds came out empty still counts in the
  // mean.
  const double meanStrength = strengthSum / double(masks.size());
  const auto paintMasks = [&](QPainter& layer) {
    for (const OgpBlurMask& mask : masks) {
      if (mask.bounds.isEmpty()) continue;
      // The layer applies the strength once to the stroke's whole mask when it closes at the end
      // of the iteration, so the strength is not applied dab by dab.
      OgpPaintLayer strokeLayer(layer, mask.bounds, mask.strength);
      ogpPaintBrushMask(strokeLayer.painter(), mask.dabs, mask.stamp);
    }
  };
  ogpPaintBlurMasked(canvas, blurSource, bounds, paintMasks, committed, content,
                     ogpBlurSigmaForStrength(meanStrength) * blurScale, meanStrength);
}

std::optional<QImage> ogpRenderCommittedStrokes(const OgpCommittedStrokesJob& job, OgpBrushStampCache& stamps,
                                                const std::function<bool()>& stillCurrent) {
  const std::optional<std::vector<OgpStrokeLayer>> layers = ogpRenderStrokeLayers(job, stamps, stillCurrent);
  // Nullopt means the render was abandoned, while the null image below means it finished with
  // nothing to show; callers must tell them apart.
  if (!layers) return std::nullopt;
  if (layers->empty()) return QImage();
  QImage picture = ogpTransparentContentPicture(job.content);
  QPainter painter(&picture);
  ogpLayStrokeLayers(painter, *layers);
  painter.end();
  return picture;
}
