// Where the pixel size of an original is read: a camera RAW photo's developed preview when a whole one is
// cached, else the file itself.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

// True when the file exists and starts with the JPEG marker FF D8 FF.
APP_EXPORT bool isValidJpegFile(const QString& file);
APP_EXPORT QString prPreviewDimensionSourcePath(const QString& cacheDir, std::optional<std::int64_t> imageId,
                                                const QString& path);
