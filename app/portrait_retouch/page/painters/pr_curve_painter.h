// The curve editor's canvas: background, histogram, grid, diagonal, the selected channel's curve and
// points, and in the parametric channel the zone band, split ticks, hover dot and zone name.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/page/pr_histogram_data.h"

struct PrCurvePaintInput {
  int channel = 0;  // 0 parametric, 1 RGB, 2 luminance, 3 red, 4 green, 5 blue
  PrAdjustStatePtr state;
  PrHistogramPtr histogram;
  std::optional<int> selectedPoint;
  std::optional<int> hoverZone;
  std::optional<double> hoverX;
};

inline constexpr int kPrCurveChannelCount = 6;

// The list a point channel edits; the identity list for channel 0 and any other channel.
APP_EXPORT const std::vector<double>& prCurvePointsOf(const PrAdjustState& state, int channel);
// The state with the list of a point channel replaced; other channels give the state itself.
APP_EXPORT PrAdjustStatePtr prWithCurvePoints(const PrAdjustStatePtr& state, int channel, std::vector<double> points);
APP_EXPORT QColor prCurveColor(int channel);
APP_EXPORT QString prCurveZoneName(int zone);
// The square the curve lives in: the canvas less the inset, centred.
APP_EXPORT QRectF prCurveSquare(QSizeF size);
APP_EXPORT void prPaintCurve(QPainter& painter, QSizeF size, const PrCurvePaintInput& input);
// The small S-curve of the parametric channel button.
APP_EXPORT void prPaintParametricIcon(QPainter& painter, QSizeF size);
