// The texts of a grid cell's photo information strip: file size, pixel size and the detail line.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

// "1023 B", "1.0 KB" (one decimal below 10 KB), "10 KB", "1.00 MB".
APP_EXPORT QString formatPickFileSize(std::int64_t bytes);
// "6000×4000" from the stored size rounded to integers; "—" when either side is below 1.
APP_EXPORT QString ppPickPixelSizeText(double width, double height);
// File size, pixel size and shoot time joined by " · "; "—" for a size not read, "…" for a time not loaded.
APP_EXPORT QString ppPickInfoDetailText(std::optional<std::int64_t> fileBytes, double width, double height,
                                        std::optional<std::int64_t> shootTimeMs);
