// The start-up screen's line under the download bar: "42.5% (120.3 MB / 283.1 MB)".
#pragma once

#include <QString>

#include "app_export.h"
#include "service/ai_model/download_progress.h"

// Bytes in megabytes (1048576 bytes) with one decimal, then " MB".
APP_EXPORT QString formatMb(qint64 bytes);
// The overall progress in percent (one decimal, within 0..100), then the downloaded and the total size:
// "0 MB" before any byte, "?" while no size is known.
APP_EXPORT QString downloadProgressText(const DownloadProgress& progress);
