// Which parts of the current photo's adjustments a sync copies to the selected photos, and the merge that
// copies them. A new record holds every flag on except the crop and the rotation and flips.
#pragma once

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

struct APP_EXPORT PrSyncSettings {
  bool skin = true;
  bool face = true;  // the whole face section: shape, brows, eyes, nose and mouth with their link flags
  bool hair = true;
  bool retouchDetail = true;
  bool body = true;
  bool whiteBalance = true;
  bool tone = true;
  bool curve = true;
  bool hsl = true;
  bool colorEditor = true;
  bool colorGrading = true;
  bool colorDetail = true;
  bool grain = true;
  bool lens = true;
  bool calibration = true;
  bool crop = false;        // the rectangle and its angle
  bool rotateFlip = false;  // the mirrors and quarter turns

  bool hasAny() const;
  void setAllPortrait(bool on);
  void setAllColor(bool on);
  void setAllCrop(bool on);
  // The flag that decides whether the named field is copied.
  bool copies(const char* fieldName, PrModule module) const;
};

// The target with the fields of every chosen group taken from the source. The two body degrees of the skin
// group follow the source's face degrees, which the portrait panel always writes together with them.
APP_EXPORT PrAdjustStatePtr prMergeState(const PrAdjustState& source, const PrAdjustState& target,
                                         const PrSyncSettings& settings);
