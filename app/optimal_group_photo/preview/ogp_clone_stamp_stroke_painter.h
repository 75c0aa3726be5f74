// What the stroke layer of the clone stamp overlay shows: the committed picture and, over it, the stroke in
// progress with the active tool's drawing, drawn when it changes and only laid over the picture by a paint.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/service/strokes/ogp_stroke_painting.h"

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

// The stroke in progress drawn over its bounds, ready to be laid over the committed picture as it is.
struct APP_EXPORT OgpLiveStrokeLayer {
  QImage image;
  QRect bounds;  // preview pixels
};

// The stroke in progress alone; a null image when nothing is drawn.
APP_EXPORT OgpLiveStrokeLayer ogpRenderLiveStroke(const OgpLiveStrokeInputs& inputs);
// A frame of the stroke layer on a canvas in preview pixels: the committed picture, the live stroke over it.
APP_EXPORT void ogpPaintStrokeFrame(QPainter& canvas, QSizeF content, const QImage& committed,
                                    const OgpLiveStrokeLayer& live);
