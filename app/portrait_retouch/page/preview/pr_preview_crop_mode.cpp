/*
 * Holds the crop being edited from entering to leaving, and reports when an update swaps the
 * photo's sides.
 */
#include "portrait_retouch/page/preview/pr_preview_crop_mode.h"

namespace {

// Not == 1, because -1 % 2 is -1 in C++.
bool turnsSwapSides(int quarterTurns) { return quarterTurns % 2 != 0; }

}  // namespace

void PrPreviewCropMode::onModeChanged(const PrCropModeEvent& event) {
  _active = event.entering;
  if (event.entering) _edited = event.crop;
}

bool PrPreviewCropMode::onRectUpdate(const PrCropRectEvent& event) {
  if (!_active) return false;
  const bool swappedBefore = turnsSwapSides(_edited.rotation90);
  _edited.left = event.crop.left;
  _edited.top = event.crop.top;
  _edited.right = event.crop.right;
  _edited.bottom = event.crop.bottom;
  _edited.angle = event.crop.angle;
  if (event.source == QLatin1String(kPrCropSourcePanel)) {
    _edited.flipH = event.crop.flipH;
    _edited.flipV = event.crop.flipV;
    _edited.rotation90 = event.crop.rotation90;
  }
  // From 0 to 1 turns swaps the sides, from 0 to 2 does not.
  return swappedBefore != turnsSwapSides(_edited.rotation90);
}
