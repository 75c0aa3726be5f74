/*
 * Carries the crop between the adjust state and PrCropValues, and tells whether there is any crop
 * to show. prStoredCrop and prWithCrop list the same eight fields, so a field added to one is
 * needed in the other or it is lost on the way.
 */
#include "portrait_retouch/page/state/pr_crop_display_info.h"

namespace {
constexpr double kEdgeTolerance = 0.001;
}

PrCropValues prStoredCrop(const PrAdjustState& state) {
  return PrCropValues{.left = state.cropLeft,
                      .top = state.cropTop,
                      .right = state.cropRight,
                      .bottom = state.cropBottom,
                      .angle = state.cropAngle,
                      .flipH = state.cropFlipH,
                      .flipV = state.cropFlipV,
                      .rotation90 = static_cast<int>(state.cropRotation90)};
}

PrAdjustStatePtr prWithCrop(const PrAdjustState& state, const PrCropValues& crop) {
  // All eight are set, zeros and false included, so an earlier crop is fully replaced.
  PrAdjustChanges changes;
  changes.cropLeft = crop.left;
  changes.cropTop = crop.top;
  changes.cropRight = crop.right;
  changes.cropBottom = crop.bottom;
  changes.cropAngle = crop.angle;
  changes.cropFlipH = crop.flipH;
  changes.cropFlipV = crop.flipV;
  changes.cropRotation90 = crop.rotation90;
  return state.copyWith(changes);
}

CropDisplayInfo CropDisplayInfo::fromState(const PrAdjustState& state) { return CropDisplayInfo{prStoredCrop(state)}; }

// With the 0.001 tolerance a right edge of 0.9995 counts as uncropped and 0.998 as cropped.
bool CropDisplayInfo::hasAny() const {
  return crop.flipH || crop.flipV || crop.rotation90 != 0 || crop.angle != 0 || crop.left > kEdgeTolerance ||
         crop.top > kEdgeTolerance || crop.right < 1 - kEdgeTolerance || crop.bottom < 1 - kEdgeTolerance;
}
