// Measures and times of EXIF values in the forms a photographer reads: a lens's focal and aperture range, and
// dates with dashes.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "app_export.h"

struct PtExifRational {
  int64_t numerator = 0;
  int64_t denominator = 0;  // 0 where the file says the value is not known
};

// The four values of a lens specification (shortest and longest focal length, then the smallest f-number at each)
// as "18-55 mm f/3.5-5.6", a fixed focal length or aperture once ("55 mm f/1.8"); an unknown pair is left out.
// None when none of the four is known.
APP_EXPORT std::optional<QString> ptExifLensText(const std::array<PtExifRational, 4>& specification);
// A date written the EXIF way, "2024:05:01" with or without a time after it, with dashes: "2024-05-01 12:00:00".
// Any other text unchanged.
APP_EXPORT QString ptExifDateText(const QString& text);
