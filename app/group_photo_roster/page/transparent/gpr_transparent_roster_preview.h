// The transparent roster's preview sheet: a checkerboard whose cells stay about 6 screen pixels wide at any
// zoom (never more than 360 along the longer side), then the export's own cells in the export's order, so
// the preview differs from the PNG only by the checkerboard and its scale.
#pragma once

#include <QPainter>
#include <QSizeF>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_transparent_roster_layout.h"

// The side of one checker cell in sheet units at the view's scale (a scale not above 1e-9 counts as 1).
APP_EXPORT double gprTransparentRosterCheckerCell(QSizeF size, double viewScale);
// Light 0xFFEDEDED and dark 0xFFD1D1D1 cells from the top-left (light), the last row and column cut.
APP_EXPORT void paintGprTransparentRosterCheckerBackground(QPainter& painter, QSizeF size, double viewScale);
// The checkerboard over the sheet with its padding (0..120), then the row labels and the names.
APP_EXPORT void paintGprTransparentRosterPreviewSheet(QPainter& painter, const GprTransparentRosterLayout& layout,
                                                      double padding, double viewScale);
