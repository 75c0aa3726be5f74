// The crop a photo's thumbnail shows. The rectangle is tested with a small tolerance, since a crop dragged
// back to the edge rarely lands on it exactly; angle, mirrors and turns are exact.
#pragma once

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/page/pr_crop_geometry.h"

struct APP_EXPORT CropDisplayInfo {
  PrCropValues crop;

  static CropDisplayInfo fromState(const PrAdjustState& state);
  bool hasAny() const;

  bool operator==(const CropDisplayInfo&) const = default;
};

// The eight crop fields of a state.
APP_EXPORT PrCropValues prStoredCrop(const PrAdjustState& state);
// `state` with its crop fields replaced by `crop`.
APP_EXPORT PrAdjustStatePtr prWithCrop(const PrAdjustState& state, const PrCropValues& crop);
