// The small picture of a template in the selector: a grid's cells as grey boxes parted by dark lines, or an
// SVG template's art fitted into the square.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"

APP_EXPORT void paintJigsawGridThumbnail(QPainter& painter, const GridLayout& layout, const QRectF& area);
// The art fitted without distortion and clipped to radius 2; none yet: a faint box.
APP_EXPORT void paintJigsawSvgThumbnail(QPainter& painter, const std::optional<QImage>& art, const QRectF& area);
