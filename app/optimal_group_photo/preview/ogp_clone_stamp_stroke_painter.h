// What the stroke layer of the clone stamp overlay shows: the committed picture and, over it, the stroke in
// progress with the active tool's drawing.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_stroke_painting.h"

struct APP_EXPORT OgpLiveStrokeInputs {
  OgpRetouchTool tool = OgpRetouchTool::select;
  OgpRetouchImages images;
  QSizeF content;
  QImage committed;
  std::vector<QPointF> livePoints;
  std::optional<QPointF> cloneSource;
  double brushRadius = 0;
  double brushOpacity = 1;
  QImage liveStamp;
  std::vector<OgpEraserProtectionRegion> protections;
};

// Paints on a canvas in preview pixels.
APP_EXPORT void ogpPaintCloneStampStrokes(QPainter& canvas, const OgpLiveStrokeInputs& inputs);
