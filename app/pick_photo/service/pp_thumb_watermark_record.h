// The watermark record the engine draws on a pick thumbnail: a JSON object of the project's watermark
// settings and the thumbnail route's four sizing constants, keys in a fixed order.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_pick_options.h"

namespace pp_thumb_watermark {

// A fraction of the thumbnail's short side, and a cap in pixels, for one watermark unit per layout.
inline constexpr double kGridShortSideFrac = 0.32;
inline constexpr double kTiledShortSideFrac = 0.21;
inline constexpr double kGridUnitCap = 560.0;
inline constexpr double kTiledUnitCap = 360.0;
inline constexpr std::int64_t kImageType = 1;

// The picture file of an image watermark in the project's watermark folder, when it exists.
APP_EXPORT std::optional<QString> existingImagePath(const PpPickOptions& settings, const QString& watermarkDir);

// None while the watermark is off (wmEnabled 0 or below). `watermarkDir` is the project's watermark
// folder: an image watermark names its file there, and the record carries the path only when it exists.
APP_EXPORT std::optional<QString> recordJson(const PpPickOptions& settings, const QString& watermarkDir);

}  // namespace pp_thumb_watermark
