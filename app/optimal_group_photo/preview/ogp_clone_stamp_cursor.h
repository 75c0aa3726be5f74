// The brush cursor of the retouch tools: a ring at the brush's size, a fainter ring where its hardness ends
// and a cross at the clone source, all about one screen pixel wide at any zoom.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "app_export.h"

struct APP_EXPORT OgpCloneStampCursorInputs {
  QSizeF content;  // preview pixels
  double zoom = 1;
  std::optional<QPointF> cursor;
  // The points of the stroke in progress; empty when none.
  std::vector<QPointF> livePoints;
  std::optional<QPointF> cloneSource;
  double brushRadius = 0;
  double hardness = 0;

  bool operator==(const OgpCloneStampCursorInputs&) const = default;
};

// What the cursor draws, in preview pixels.
struct APP_EXPORT OgpCloneStampCursorShapes {
  double hairline = 1;
  std::optional<QPointF> crosshair;
  double crosshairHalfLength = 0;
  std::optional<double> hardnessGuideRadius;
  std::optional<double> ringRadius;
  std::optional<QPointF> ringCentre;
};

// 1 / zoom within 0.5..80; a zoom not above 0 counts as 1.
APP_EXPORT double ogpCursorHairline(double zoom);
// 7 / zoom within 4..80.
APP_EXPORT double ogpCursorCrosshairHalfLength(double zoom);
APP_EXPORT OgpCloneStampCursorShapes ogpCloneStampCursorShapes(const OgpCloneStampCursorInputs& inputs);
// Draws the shapes on a canvas in preview pixels.
APP_EXPORT void ogpPaintCloneStampCursor(QPainter& canvas, const OgpCloneStampCursorInputs& inputs);
