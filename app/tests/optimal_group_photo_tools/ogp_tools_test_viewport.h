// A viewport transform for layers over a photo: `scale` and `offset` over a photo of `content` pixels in a
// viewport of `viewport` pixels.
#pragma once

#include "page/component/common/zoomable_viewport_transform.h"

inline ZoomableViewportTransform ogpToolsTestTransform(double scale, QPointF offset, QSizeF content, QSizeF viewport) {
  ZoomableViewportTransform transform;
  transform.scale = scale;
  transform.offset = offset;
  transform.contentSize = content;
  transform.viewportSize = viewport;
  return transform;
}
