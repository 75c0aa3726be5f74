// The tone-curve tables the curve editor draws: 256-entry lookup tables of a point curve (monotone cubic
// spline) and of the four-zone parametric curve, plus the band one zone can cover. Pure functions; nothing
// here reaches the rendered photo.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <array>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

inline constexpr int kPrLutSize = 256;
using PrLut = std::array<double, kPrLutSize>;

APP_EXPORT PrLut prIdentityLut();
// Table of a flat x0, y0, x1, y1, ... list in any order; fewer than two distinct points give the identity.
APP_EXPORT PrLut prComputeSplineLut(const std::vector<double>& points);
// Linear interpolation between the entries around x (x outside 0..1 reads the end entries).
APP_EXPORT double prLutSampleAt(const PrLut& table, double x);
// Largest value of the zone bell with centre c over its sample grid.
APP_EXPORT double prZoneBellMax(double centre);
APP_EXPORT PrLut prComputeParametricLutForDisplay(const PrAdjustState& state);
// The area zone `zone` (0..3) covers over its amount range -1..1, the other zones as in the state.
APP_EXPORT std::optional<QPainterPath> prBuildZoneBandPath(const QRectF& rect, int zone, const PrAdjustState& state);
// The state with the amount of one zone replaced; an index outside 0..3 gives the state itself.
APP_EXPORT PrAdjustStatePtr prStateWithZone(const PrAdjustStatePtr& state, int zone, double amount);
// The amount of one zone; 0 for an index outside 0..3.
APP_EXPORT double prZoneAmount(const PrAdjustState& state, int zone);
