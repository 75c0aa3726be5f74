// The camera RAW photos' preview copies in a project's cache folder, "<photo id>_raw_preview.jpg".
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "app_export.h"

// Whether the path's lower-cased extension is one of the camera RAW formats.
APP_EXPORT bool prIsCameraRawPath(const QString& path);
// Deletes each photo's preview copy when it exists; a failed delete is ignored, as the copy is only a cache.
APP_EXPORT void evictCameraRawPreviewCacheForImageIds(const std::vector<std::int64_t>& imageIds,
                                                      const QString& cacheDir);
