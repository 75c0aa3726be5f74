// Files of a best-group project's preview cache (.ogp_preview) and RAW working copies (cache), and the
// preview content size that everything drawn on a photo is measured in.
#pragma once

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

APP_EXPORT QString ogpRetouchStrokesPath(const QString& projectFolder, std::int64_t imageId);
APP_EXPORT QString ogpFusedPreviewPath(const QString& projectFolder, std::int64_t imageId);
APP_EXPORT QString ogpBakedImagePath(const QString& projectFolder, std::int64_t imageId);
APP_EXPORT QString ogpBakedImageTempPath(const QString& projectFolder, std::int64_t imageId);
APP_EXPORT QString ogpLegacyAiRetouchPreviewPath(const QString& projectFolder, std::int64_t imageId);
// The baked base when its file exists, else the photo's own file.
APP_EXPORT QString ogpWorkBaseImagePath(const QString& projectFolder, std::int64_t imageId, const QString& imagePath);
// The fused preview when it exists, else the baked base when it exists, else the photo.
APP_EXPORT QString ogpPreviewDisplayPath(const QString& projectFolder, std::int64_t imageId, const QString& imagePath);
// "raw_" + the first 16 hex digits of the SHA-256 of the normalised RAW path + ".jpg", in the project's cache.
APP_EXPORT QString ogpRawWorkingJpegPath(const QString& projectFolder, const QString& rawPath);
// "底图." + the photo's extension in lower case ("jpg" without one), in the pack folder.
APP_EXPORT QString ogpMaterialPackBaseImagePath(const QString& packFolder, const QString& imagePath);

// The photo's long side capped at 3000, or at half of it from 6000 on.
APP_EXPORT QSizeF ogpPreviewContentSize(std::int64_t width, std::int64_t height);
APP_EXPORT QSizeF ogpFusedPreviewDisplayCacheSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height);
APP_EXPORT std::int64_t ogpFusedPreviewEvictDetailWidthPx(std::optional<std::int64_t> width,
                                                          std::optional<std::int64_t> height);
