// Paints the face frames of the preview in content space: in the defect highlight the traced frames and
// labels of the marked and replaced faces, otherwise every frame (or only the hovered one when frames are
// hidden).
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_face_painter_inputs.h"

struct APP_EXPORT OgpFaceBoxPainter {
  OgpFaceList faces;
  QSizeF imageSize;    // the photo's logical size, the unit of the face boxes
  QSizeF canvasSize;   // the preview content size
  double baseStrokeWidth = 1;
  double viewScale = 1;
  std::optional<std::int64_t> hoveredFaceId;
  bool showAllBoxes = true;
  bool issueMode = false;
  double strokeProgress = 1;
  double labelProgress = 1;
  OgpFaceIdSet replacedFaceIds;

  void paint(QPainter& painter, QSizeF size) const;
  bool shouldRepaint(const OgpFaceBoxPainter& previous) const;
};

// The corner radius of a frame drawn `width` wide.
APP_EXPORT double ogpFaceFrameCornerRadius(double width);
