// The strip's tiles for the detail controller's photos: the file to show, the badges and the border of the
// current photo (green) or of a selected one (white).
#pragma once

#include <QColor>

#include <vector>

#include "app_export.h"
#include "optimal_group_photo/page/strip/ogp_strip_tile.h"

class OgpProjectDetailController;

inline constexpr QRgb kOgpCurrentTileBorder = 0xFF00E64B;

APP_EXPORT std::vector<OgpStripTile> ogpDetailStripTiles(const OgpProjectDetailController& controller);
