// The watermark angle as the user sees it: a tiled mark is drawn turned by 45° more than the stored
// setting, so the angle control shows and takes the angle actually drawn.
#pragma once

#include "app_export.h"

// The tiled layout's extra turn, in degrees (clockwise on screen).
inline constexpr int kPtWmTiledExtraTurnDeg = 45;

struct PtWmAngleRange {
  int min = -180;
  int max = 180;
  bool operator==(const PtWmAngleRange&) const = default;
};

// The angle drawn for the stored angle under the layout (0 nine-grid, 1 tiled, 2 free).
APP_EXPORT int ptWmShownAngleDeg(int storedDeg, int layout);
// The stored angle that draws the shown one under the layout.
APP_EXPORT int ptWmStoredAngleDeg(int shownDeg, int layout);
// The shown angles the stored range -180..180 gives under the layout.
APP_EXPORT PtWmAngleRange ptWmShownAngleRange(int layout);
