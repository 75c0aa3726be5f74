// The look of a box being drawn over a photo: everything outside the box dimmed, the box outlined in green.
#pragma once

#include <QRectF>

#include <optional>

#include "app_export.h"

class QPainter;

// Without a selection the whole area is dimmed when `dimWhenEmpty`, else nothing is drawn.
APP_EXPORT void paintAddFaceRegion(QPainter& painter, const QRectF& area, const std::optional<QRectF>& selection,
                                   bool dimWhenEmpty);
