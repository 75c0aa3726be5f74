// The encoded bytes of a photo's original, for its histogram: a camera RAW photo's developed preview from
// the RAW cache (developed once and kept in the project's cache folder), any other photo's own file.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"

class PrCameraRawPreviewCache;

using PrOriginalBytes =
    std::function<QCoro::Task<QByteArray>(QString path, std::optional<std::int64_t> imageId, QString cacheDir)>;

// Throws when the file cannot be read or the development fails. `cache` outlives the function.
APP_EXPORT PrOriginalBytes prOriginalBytesFrom(PrCameraRawPreviewCache& cache);
