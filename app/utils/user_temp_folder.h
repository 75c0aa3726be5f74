// A temporary folder of the app's own for the current user, under the system temporary folder: made with
// mode 0700 when missing, narrowed to 0700 when it is the user's own, and refused when it is a link, not
// a folder, or another user's. Files the app puts there can be neither planted nor read by other users.
#pragma once

#include <QString>

#include <expected>

#include "app_export.h"

// The folder's path, or why it cannot be used.
APP_EXPORT std::expected<QString, QString> appUserTempFolder(const QString& systemTempFolder);
// A file name no other call gives: prefix, the milliseconds, "_", a random part, then the suffix.
APP_EXPORT QString appUniqueTempFileName(const QString& prefix, qint64 epochMs, const QString& suffix);
