// Paints one cell of the smart pick photo grid: the thumbnail on a faint ground (or the "照片被删除"
// placeholder), the analysis veil while a pick runs, the issue chips, the optional information bar, and
// the frame, red for a photo with an issue.
#pragma once

#include <QImage>
#include <QRectF>

#include <optional>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"

class QPainter;

struct SpPhotoCellLook {
  const SpImage* photo = nullptr;
  std::optional<QImage> thumbnail;  // none: still decoding, or unreadable when `unreadable`
  // The thumbnail made ready at the cell's size on the cell's ground, corners cut (SpCellPictures); none: the
  // ground is filled and the thumbnail scaled while painting, quickly rather than smoothly.
  const QImage* picture = nullptr;
  bool unreadable = false;
  bool pickRunning = false;
  bool wholePhoto = true;  // false: the thumbnail fills the cell
  bool showInfo = false;
  bool hovered = false;
};

inline constexpr double kSpCellRadius = 4;
inline constexpr QRgb kSpCellGround = qRgba(255, 255, 255, 15);  // white at 6 %, under the thumbnail
inline constexpr QRgb kSpPageGround = qRgb(0x0E, 0x0E, 0x10);     // the project page under the grid

APP_EXPORT void paintSpPhotoCell(QPainter& painter, const QRectF& cell, const SpPhotoCellLook& look);
// The veil's text while a pick runs ("挑图中", "排队中"); empty when no veil is shown.
APP_EXPORT QString spAnalysisVeilText(const SpImage& photo, bool pickRunning);
