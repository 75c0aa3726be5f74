// The round select mark of the pick screens: a dark disc with a white ring when not selected, a green disc
// with a check mark when selected, and a dark disc with a white cross for a selected photo in elimination
// mode (where clicking it removes the photo).
#pragma once

#include <QRectF>

#include "app_export.h"

class QPainter;

enum class PpSelectMarkLook { Unselected, Selected, SelectedToRemove };

inline constexpr unsigned kPpPickGreen = 0xFF00E64B;

APP_EXPORT void ppPaintSelectMark(QPainter& painter, const QRectF& box, PpSelectMarkLook look);
// The 19 × 19 compare box of the galleries: white with a black check mark for a compared photo, else dark
// with a white border.
APP_EXPORT void ppPaintCompareBox(QPainter& painter, const QRectF& box, bool compared);
