// Small conversions of the preview: a region drawn in content units to the photo's stored pixels, the
// photo's centre in the viewport, and the file name the toolbar shows.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"

// Scaled by stored size / content size on each axis (a missing stored side counts as 1); unchanged when the
// content has no area.
APP_EXPORT QRectF ogpContentRectToImagePixels(const QRectF& contentRect, std::optional<std::int64_t> storedWidth,
                                              std::optional<std::int64_t> storedHeight, QSizeF contentSize);
// None before the viewport has reported a transform.
APP_EXPORT std::optional<QPointF> ogpPhotoCenterInViewport(const std::optional<ZoomableViewportTransform>& transform,
                                                           QSizeF logicalSize, QSizeF contentSize);
// The text after the last slash or backslash.
APP_EXPORT QString ogpPreviewImageFileName(const QString& path);
