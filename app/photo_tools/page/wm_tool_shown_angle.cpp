/*
 * Converts an angle between its stored and drawn form with one per-layout offset, so the two
 * conversions undo each other: stored 10 under layout 1 shows as 55, and the range becomes
 * -135..225.
 */
#include "photo_tools/page/wm_tool_shown_angle.h"

namespace {

constexpr int kTiledLayout = 1;

int extraTurn(int layout) { return layout == kTiledLayout ? kPtWmTiledExtraTurnDeg : 0; }

}  // namespace

int ptWmShownAngleDeg(int storedDeg, int layout) { return storedDeg + extraTurn(layout); }

int ptWmStoredAngleDeg(int shownDeg, int layout) { return shownDeg - extraTurn(layout); }

PtWmAngleRange ptWmShownAngleRange(int layout) {
  const PtWmAngleRange stored;
  return {stored.min + extraTurn(layout), stored.max + extraTurn(layout)};
}
