// The small pictures of the retouch tools: protection regions, the repaint selection, a dashed frame, the
// protection shape icons and the soft brush tip of the brush picker. Each draws its inputs onto a canvas; a
// view repaints when its inputs compare unequal.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"

struct APP_EXPORT OgpViewportRegion {
  OgpEraserProtectionShape shape = OgpEraserProtectionShape::rect;
  QRectF rect;  // viewport coordinates
  bool operator==(const OgpViewportRegion&) const = default;
};

struct APP_EXPORT OgpEraserProtectionPaint {
  std::vector<OgpViewportRegion> regions;
  std::optional<QRectF> contentRect;  // the photo in the viewport: drawing is clipped to it
  bool operator==(const OgpEraserProtectionPaint&) const = default;
};

struct APP_EXPORT OgpAiInpaintSelectionPaint {
  std::optional<QRectF> selection;  // viewport coordinates
  std::optional<QRectF> contentRect;
  bool operator==(const OgpAiInpaintSelectionPaint&) const = default;
};

// Regions filled in teal at 18 % and outlined at 88 %, two units wide.
APP_EXPORT void ogpPaintEraserProtections(QPainter& canvas, const OgpEraserProtectionPaint& paint);
// The selection filled in green at 22 % and outlined at 88 %, two units wide.
APP_EXPORT void ogpPaintAiInpaintSelection(QPainter& canvas, const OgpAiInpaintSelectionPaint& paint);
// A rounded frame of the whole size (corner 4) in dashes 4 long every 7, one unit wide.
APP_EXPORT void ogpPaintDashedBorder(QPainter& canvas, QSizeF size, const QColor& colour);
// The shape inset by 12: a rectangle with corners of 2, or the ellipse inscribed in it, 1.6 wide.
APP_EXPORT void ogpPaintShapeIcon(QPainter& canvas, QSizeF size, OgpEraserProtectionShape shape, const QColor& colour);
// The tip's radius in a box: half the shorter side times the size fraction (limited to 0.1..1).
APP_EXPORT double ogpBrushTipRadius(QSizeF box, double sizeFraction);
// A white disc, solid when hard, else opaque out to the hardness and fading to nothing at the rim.
APP_EXPORT void ogpPaintBrushTip(QPainter& canvas, QPointF centre, double radius, double hardness);
