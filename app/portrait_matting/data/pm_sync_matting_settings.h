// Which settings of one photo are copied to the project's other photos, and the copy onto one photo.
#pragma once

#include "app_export.h"

struct PmImage;

struct PmSyncMattingSettings {
  bool syncBackground = true;
  bool syncSubjectLayout = true;  // offset and scale
  bool syncEdgeAdjust = true;
  bool syncIdPhotoCrop = true;  // on or off, and the specification

  bool any() const { return syncBackground || syncSubjectLayout || syncEdgeAdjust || syncIdPhotoCrop; }
};

// Copies the chosen settings of `source` onto `target`, the scale kept in 0.05 .. 4. A copied edge adjustment
// also marks the target's cached preview as gone; the caller drops the cache itself.
APP_EXPORT void pmCopySyncedSettings(const PmImage& source, PmImage& target, const PmSyncMattingSettings& settings);
