// The transparent roster: the seated faces' names as a grid of equal-width cells, one line per seat row with
// the back row at the top and an optional row label column; the painter shared by the export and the style
// dialog's preview; and the PNG, transparent everywhere but the text.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_name_sheet_image.h"
#include "group_photo_roster/controller/gpr_transparent_roster_style.h"
#include "group_photo_roster/data/gpr_group_face.h"

struct GprRosterTextStyle {
  QFont font;  // letter spacing included
  QColor color;
  double fontSize = 0;
  double letterSpacing = 0;
  std::optional<GprTextShadow> shadow;
};

struct GprTransparentRosterLayoutCell {
  QRectF rect;
  QString text;
  GprRosterTextStyle style;
};

struct GprTransparentRosterLayout {
  double width = 1;
  double height = 1;
  std::vector<GprTransparentRosterLayoutCell> nameCells;
  std::vector<GprTransparentRosterLayoutCell> rowLabelCells;
};

APP_EXPORT GprRosterTextStyle gprRosterNameStyle(const GprTransparentRosterStyle& style);
APP_EXPORT GprRosterTextStyle gprRosterRowLabelStyle(const GprTransparentRosterStyle& style);
APP_EXPORT GprTransparentRosterLayout computeGprTransparentRosterLayout(const std::vector<GprGroupFace>& faces,
                                                                        const GprTransparentRosterStyle& style);
// Names spread across their cells (distributed), or each text centred in its cell; shadows first.
APP_EXPORT void paintGprTransparentRosterLayoutCells(QPainter& painter,
                                                     const std::vector<GprTransparentRosterLayoutCell>& cells,
                                                     bool distributed);
// Both kinds of cell of the layout, shifted by the sheet's margin, on a painter already scaled.
APP_EXPORT void paintGprTransparentRoster(QPainter& painter, const GprTransparentRosterLayout& layout,
                                          const GprTransparentRosterStyle& style);
APP_EXPORT QSize gprTransparentRosterExportPngPixelSize(const GprTransparentRosterLayout& layout,
                                                        const GprTransparentRosterStyle& style);

struct GprTransparentRosterPng {
  QByteArray bytes;
};
// Loads the style's font, lays out and paints; fails with the font loader's text, "PNG 编码失败", or when
// the raster would need more memory than the system has left.
APP_EXPORT QCoro::Task<std::expected<GprTransparentRosterPng, QString>> gprBuildTransparentRosterGridPng(
    std::vector<GprGroupFace> faces, GprTransparentRosterStyle style, GprAvailableMemory availableMemory);
// The image of a layout at the raster scale, without loading fonts; null when it cannot be allocated.
APP_EXPORT QImage gprPaintTransparentRosterImage(const GprTransparentRosterLayout& layout,
                                                 const GprTransparentRosterStyle& style);
