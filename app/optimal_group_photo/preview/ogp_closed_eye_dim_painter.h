// The veil of the defect highlight: the photo darkened, with a clear hole just inside the frame of each
// highlighted face (a replaced face or one with a defect mark).
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_face_painter_inputs.h"

struct OgpRoundedRect {
  QRectF rect;
  double radius = 0;
  bool operator==(const OgpRoundedRect&) const = default;
};

// The hole for a frame whose coloured line is `inset` wide: the frame deflated by the inset with the
// radius shrunk to match, or the frame itself when deflating leaves nothing.
APP_EXPORT OgpRoundedRect ogpClosedEyeHighlightCutoutRRect(const QRectF& faceFrame, double inset);

struct APP_EXPORT OgpClosedEyeDimOverlayPainter {
  OgpFaceList faces;
  QSizeF imageSize;
  QSizeF canvasSize;
  double baseStrokeWidth = 1;
  bool enabled = false;
  double progress = 0;  // the veil amount, already eased
  OgpFaceIdSet replacedFaceIds;
  double maxDimAlpha = 0.74;

  void paint(QPainter& painter, QSizeF size) const;
  bool shouldRepaint(const OgpClosedEyeDimOverlayPainter& previous) const;
};
