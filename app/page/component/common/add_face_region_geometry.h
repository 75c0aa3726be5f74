// Turning a box dragged over a zoomable photo into a rectangle in image pixels.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"

inline constexpr double kAddFaceMinBoxPx = 48;

// The box between two viewport points in image pixels, cut at the photo's edges; none when the scale is
// not positive or a side is shorter than `minBoxPx` after the cut.
APP_EXPORT std::optional<QRectF> viewportDragToImageRect(QPointF a, QPointF b, QSize imageSize,
                                                         const ZoomableViewportTransform& transform,
                                                         double minBoxPx = kAddFaceMinBoxPx);
// The reported transform when it belongs to this image and overlay size, else the centred fit the viewport
// starts with.
APP_EXPORT ZoomableViewportTransform addFaceEffectiveTransform(QSize imageSize,
                                                               const std::optional<ZoomableViewportTransform>& reported,
                                                               QSizeF overlaySize);
// The rectangle spanned by two drag points, or none while a drag is not running.
APP_EXPORT std::optional<QRectF> addFaceSelectionInViewport(const std::optional<QPointF>& start,
                                                            const std::optional<QPointF>& current);
