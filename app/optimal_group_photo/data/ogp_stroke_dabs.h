// Where a retouch stroke puts its brush: the stroke's points and the dab centres spaced along its path.
#pragma once

#include <QPointF>

#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

// The points of the flat list x0, y0, x1, y1, …; a last unpaired number is ignored.
APP_EXPORT std::vector<QPointF> cloneStrokePoints(const OgpRetouchStroke& stroke);
// Dabs every half radius along the polyline, from the first point on and across its joints; the last point
// is a dab only when it falls on that spacing. A spacing too small to walk gives the points as they are.
APP_EXPORT std::vector<QPointF> cloneStrokeDabCenters(const std::vector<QPointF>& points, double radius);
