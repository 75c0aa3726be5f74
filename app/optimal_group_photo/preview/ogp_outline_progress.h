// The leading part of a rounded rectangle's outline: the outline is traced from its start point in its
// natural direction, so a growing fraction draws the frame around.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include "app_export.h"

// The part of `path` from its start to `fraction` of its length, contour by contour (each contour traced
// the same fraction).
APP_EXPORT QPainterPath ogpLeadingPartOfPath(const QPainterPath& path, double fraction);
// Nothing at 0 or below, the whole outline at 1 and above.
APP_EXPORT void ogpDrawRRectStrokeProgress(QPainter& painter, const QRectF& rect, double radius, const QPen& pen,
                                           double progress);
