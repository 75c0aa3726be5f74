// Paints a print sheet in sheet pixels: white paper, every tile as a grey placeholder or the tile image with
// its outline, and the cut guides across the whole sheet at every distinct tile edge. Turned tiles are drawn
// a quarter turn counter-clockwise, as the written sheet holds them.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <vector>

#include "app_export.h"
#include "portrait_matting/data/id_photo_layout.h"

struct PmSheetGuides {
  std::vector<int> xs;  // distinct, in first-seen order
  std::vector<int> ys;
  bool operator==(const PmSheetGuides&) const = default;
};

inline constexpr QRgb kPmSheetTileFill = 0xFFF0F0F0;
inline constexpr QRgb kPmSheetTileOutline = 0xFFD8D8D8;
inline constexpr QRgb kPmSheetGuide = 0xFFC8C8C8;

APP_EXPORT PmSheetGuides pmSheetGuides(const IdPhotoLayoutGeometry& geometry);
// The whole image scaled into the rectangle; turned, its top faces the rectangle's left.
APP_EXPORT void paintTileInRect(QPainter& painter, const QRectF& rect, const QImage& image, bool rotated);
APP_EXPORT void paintIdPhotoLayoutSheet(QPainter& painter, const IdPhotoLayoutGeometry& geometry, const QImage& tile,
                                        bool cropLines);
