// The watermark angle as the user sees it: a tiled mark is drawn turned by 45° more than the stored
// setting, so the angle control shows and takes the angle actually drawn.
#pragma once

#include "app_export.h"

// The tiled layout's extra turn, in degrees (clockwise on screen).
inline constexpr int kWmTiledExtraTurnDeg = 45;

struct WmAngleRange {
  int min = -180;
  int max = 180;
  bool operator==(const WmAngleRange&) const = default;
};

// The angle drawn for the stored angle under the layout (0 nine-grid, 1 tiled, 2 free).
APP_EXPORT int wmShownAngleDeg(int storedDeg, int layout);
// The stored angle that draws the shown one under the layout.
APP_EXPORT int wmStoredAngleDeg(int shownDeg, int layout);
// The shown angles the stored range -180..180 gives under the layout.
APP_EXPORT WmAngleRange wmShownAngleRange(int layout);
