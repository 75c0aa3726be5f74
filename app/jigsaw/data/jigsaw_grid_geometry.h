// The grid preview's geometry at one build: fit scale, canvas, border, spacing, shadow and the cells inside
// the inner area, and the hit test that finds a cell under the pointer.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"
#include "jigsaw/data/jigsaw_tool_state.h"

// min(maxW / W, maxH / H) within 0.05 … 4.
APP_EXPORT double jigsawAutoScale(double width, double height, double maxWidth, double maxHeight);

struct APP_EXPORT JigsawGridGeometry {
  double scale = 1;       // drawing scale s
  QRectF canvas;          // Wc × Hc at its place in the preview area
  double side = 0;        // g, the smaller of Wc and Hc
  double border = 0;      // b
  double spacing = 0;     // sp
  double shadow = 0;      // v
  QSizeF inner;           // Wi × Hi, from (b, b) of the canvas

  // A cell within the inner area (origin at the inner area's corner).
  QRectF cellRect(const GridLayout& layout, const GridCell& cell) const;
  // The same in preview-area coordinates.
  QRectF cellInArea(const GridLayout& layout, const GridCell& cell) const;
};

// The geometry of a build of `state` in an area of maxWidth × maxHeight.
APP_EXPORT JigsawGridGeometry jigsawGridGeometry(const JigsawToolState& state, double maxWidth, double maxHeight);
// The first cell, in list order, whose rectangle (edges included) holds the inner-area point; none otherwise.
APP_EXPORT std::optional<int> jigsawFindCellAt(const GridLayout& layout, const JigsawGridGeometry& geometry,
                                               QPointF innerPoint);
