// How much memory the system can still hand out, for the check before a large export raster is allocated.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

// MemAvailable of /proc/meminfo in bytes; none when it cannot be read.
APP_EXPORT std::optional<qint64> availableMemoryBytes();
// The figure read from the text of /proc/meminfo.
APP_EXPORT std::optional<qint64> memAvailableFromMeminfo(const QString& meminfoText);
