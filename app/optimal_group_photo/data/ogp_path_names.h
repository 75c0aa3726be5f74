// The file name part of a stored path, which may use "/" or "\" separators.
#pragma once

#include <QString>

#include "app_export.h"

APP_EXPORT QString ogpLastPathComponent(const QString& path);
