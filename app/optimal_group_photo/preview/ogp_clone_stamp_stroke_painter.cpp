#include "optimal_group_photo/preview/ogp_clone_stamp_stroke_painter.h"

void ogpPaintCloneStampStrokes(QPainter& canvas, const OgpLiveStrokeInputs& inputs) {
  const QRectF content(QPointF(0, 0), inputs.content);
  if (!inputs.committed.isNull()) canvas.drawImage(content, inputs.committed);
  if (inputs.images.cloneSource.isNull() || inputs.livePoints.empty() || inputs.liveStamp.isNull()) return;
  switch (inputs.tool) {
    case OgpRetouchTool::eraser:
      ogpPaintEraserStroke(canvas, inputs.images.workingBase, inputs.livePoints, inputs.liveStamp, inputs.protections,
                           inputs.content, inputs.brushRadius, inputs.brushOpacity);
      return;
    case OgpRetouchTool::blur:
      ogpPaintBlurStroke(canvas, inputs.images.blurOrCloneSource(), inputs.livePoints, inputs.liveStamp,
                         inputs.committed, inputs.content, inputs.brushRadius, inputs.brushOpacity);
      return;
    default:
      if (!inputs.cloneSource) return;
      ogpPaintCloneStroke(canvas, inputs.images.cloneSource, inputs.livePoints, *inputs.cloneSource,
                          inputs.liveStamp, inputs.content, inputs.brushRadius, inputs.brushOpacity);
  }
}
