/*
 * Draws the stroke in progress into an image of its own, cut to the stroke's bounds, and lays it
 * over the committed picture when a frame is painted. ogpRenderLiveStroke does the tool's drawing;
 * ogpPaintStrokeFrame only draws two finished images. Both work in preview pixels, and the layer's
 * bounds carry the stroke's position from one to the other.
 */
#include "optimal_group_photo/preview/ogp_clone_stamp_stroke_painter.h"

#include "optimal_group_photo/data/ogp_stroke_dabs.h"

namespace {

bool liveStrokeDrawable(const OgpLiveStrokeInputs& inputs) {
  return !inputs.images.cloneSource.isNull() && !inputs.livePoints.empty() && !inputs.liveStamp.isNull();
}

void paintLiveStroke(QPainter& canvas, const OgpLiveStrokeInputs& inputs) {
  switch (inputs.tool) {
    case OgpRetouchTool::eraser:
      ogpPaintEraserStroke(canvas, inputs.images.workingBase, inputs.livePoints, inputs.liveStamp, inputs.protections,
                           inputs.content, inputs.brushRadius, inputs.brushOpacity);
      return;
    case OgpRetouchTool::blur:
      ogpPaintBlurStroke(canvas, inputs.images.blurOrCloneSource(), inputs.livePoints, inputs.liveStamp,
                         inputs.committed, inputs.content, inputs.brushRadius, inputs.brushOpacity);
      return;
    // Every other tool value takes the clone path, which needs a source point; the check must come
    // before the optional is dereferenced.
    default:
      if (!inputs.cloneSource) return;
      ogpPaintCloneStroke(canvas, inputs.images.cloneSource, inputs.livePoints, *inputs.cloneSource,
                          inputs.liveStamp, inputs.content, inputs.brushRadius, inputs.brushOpacity);
  }
}

}  // namespace

OgpLiveStrokeLayer ogpRenderLiveStroke(const OgpLiveStrokeInputs& inputs) {
  if (!liveStrokeDrawable(inputs)) return {};
  // Every tool's layer lies within the dab squares, so the stroke drawn onto a transparent image over them
  // and laid over the canvas gives what drawing it onto the canvas gives.
  const QRect bounds =
      ogpStrokeBounds(cloneStrokeDabCenters(inputs.livePoints, inputs.brushRadius), inputs.brushRadius, inputs.content);
  if (bounds.isEmpty()) return {};
  QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage of a given size holds uninitialised pixels, so it must be cleared first.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The stroke painters keep using preview coordinates: with bounds starting at (40, 30), a point
  // at (50, 45) lands on image pixel (10, 15).
  painter.translate(-bounds.topLeft());
  paintLiveStroke(painter, inputs);
  painter.end();
  return {std::move(image), bounds};
}

void ogpPaintStrokeFrame(QPainter& canvas, QSizeF content, const QImage& committed, const OgpLiveStrokeLayer& live) {
  if (!committed.isNull()) canvas.drawImage(QRectF(QPointF(0, 0), content), committed);
  if (!live.image.isNull()) canvas.drawImage(QRectF(live.bounds), live.image);
}
