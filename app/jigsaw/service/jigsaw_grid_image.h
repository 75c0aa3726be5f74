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

struct JigsawGridImageInput {
  GridLayout layout;
  QList<std::optional<QImage>> photos;  // by photo index; none: the cell keeps the background
  QList<ImageTransform> transforms;
  QList<QPointF> offsets;  // preview pixels
  double borderWidth = 15;
  double spacing = 15;
  double shadowBlur = 15;
  QColor background = Qt::white;
  int width = 2000;
  int height = 2000;
  // The preview frame of the offsets: the controller's scale and stored jigsaw size.
  double scale = 100;
  int jigsawWidth = 0;
  int jigsawHeight = 0;
};

// The output rectangle of a cell (border and gaps laid as at the output size).
APP_EXPORT QRectF jigsawGridCellRect(const GridLayout& layout, const GridCell& cell, double width, double height,
                                     double borderWidth, double spacing);
APP_EXPORT QImage renderJigsawGridImage(const JigsawGridImageInput& input);
