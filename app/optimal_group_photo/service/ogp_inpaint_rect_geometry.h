// Rectangle geometry of an AI repaint: snapping to whole pixels and to the preview's pixel grid, conversions
// between preview and full-resolution pixels, and the aspect ratios the chat-style image service accepts.
// Non-positive scale factors and sizes read as 1 throughout.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

// Edge form: left, top, right, bottom.
struct APP_EXPORT OgpEdgeRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool isEmpty() const { return left >= right || top >= bottom; }
  bool operator==(const OgpEdgeRect&) const = default;
};

struct APP_EXPORT OgpRectD {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  OgpEdgeRect edges() const { return {x, y, x + width, y + height}; }
  static OgpRectD fromEdges(const OgpEdgeRect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }
  bool operator==(const OgpRectD&) const = default;
};

// Both non-empty and overlapping with positive area.
APP_EXPORT bool ogpRectsIntersect(const OgpEdgeRect& a, const OgpEdgeRect& b);
// The smallest rectangle holding both; an empty operand is ignored.
APP_EXPORT OgpEdgeRect ogpJoinRects(const OgpEdgeRect& a, const OgpEdgeRect& b);

// Left and top floored, right and bottom ceiled, clamped to the bounds given, at least one pixel each way.
APP_EXPORT OgpEdgeRect ogpSnapRectToPixels(const OgpEdgeRect& rect, std::optional<double> maxW = std::nullopt,
                                           std::optional<double> maxH = std::nullopt);
// Rounded position and size (size 1..maxW/maxH), moved inside 0..max.
APP_EXPORT OgpEdgeRect ogpSnapRectRound(const OgpEdgeRect& rect, double maxH, double maxW);
APP_EXPORT OgpEdgeRect ogpFullResRectFromPreviewAxis(const OgpEdgeRect& rect, double sx, double sy);
APP_EXPORT OgpEdgeRect ogpPreviewRectFromFullResAxis(const OgpEdgeRect& rect, double previewHeight,
                                                     double previewWidth, double sx, double sy);
// Position and size in whole steps of the grid (gx, gy), inside maxW × maxH.
APP_EXPORT OgpEdgeRect ogpSnapFullResRectToPreviewGrid(const OgpEdgeRect& rect, double maxH, double maxW, double gx,
                                                       double gy);
// A preview selection that maps onto whole preview pixels of the full-resolution grid.
APP_EXPORT OgpEdgeRect ogpNormalizePreviewSelectionRect(const OgpEdgeRect& rect, double sx, double sy,
                                                        double previewHeight, double previewWidth);

struct APP_EXPORT OgpAspect {
  QString key;
  double ratio = 1;
  bool operator==(const OgpAspect&) const = default;
};

// The nearest supported aspect of width / height (1 when either is not positive); the earlier entry wins ties.
APP_EXPORT OgpAspect ogpGeminiAspectForPatch(double width, double height);
// ogpSnapRectToPixels within W × H, as a RectD.
APP_EXPORT OgpRectD ogpSnapRectInBounds(const OgpRectD& rect, double width, double height);
// The rectangle widened (never shrunk) about its centre to the ratio (non-positive read as 1) within W × H.
APP_EXPORT OgpRectD ogpExpandRectToAspect(const OgpRectD& rect, double ratio, double width, double height);
