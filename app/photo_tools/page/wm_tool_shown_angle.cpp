#include "photo_tools/page/wm_tool_shown_angle.h"

namespace {

constexpr int kTiledLayout = 1;

int extraTurn(int layout) { return layout == kTiledLayout ? kWmTiledExtraTurnDeg : 0; }

}  // namespace

int wmShownAngleDeg(int storedDeg, int layout) { return storedDeg + extraTurn(layout); }

int wmStoredAngleDeg(int shownDeg, int layout) { return shownDeg - extraTurn(layout); }

WmAngleRange wmShownAngleRange(int layout) {
  const WmAngleRange stored;
  return {stored.min + extraTurn(layout), stored.max + extraTurn(layout)};
}
