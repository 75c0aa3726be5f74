// The grid jigsaw at its output size: background, cell shadows and the photos cover-fitted into their cells,
// with the pan offsets carried over from the preview in which they were made.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"
#include "jigsaw/service/jigsaw_export_frame.h"

struct JigsawGridImageInput {
  GridLayout layout;
  QList<std::optional<QImage>> photos;  // by photo index; none: the cell keeps the background
  JigsawExportFrame frame;
  double borderWidth = 15;
  double spacing = 15;
  double shadowBlur = 15;
};

// The output rectangle of a cell (border and gaps laid as at the output size).
APP_EXPORT QRectF jigsawGridCellRect(const GridLayout& layout, const GridCell& cell, double width, double height,
                                     double borderWidth, double spacing);
APP_EXPORT QImage renderJigsawGridImage(const JigsawGridImageInput& input);
