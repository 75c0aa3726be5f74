// Texts of the app that the system configuration can override at start-up.
#pragma once

#include <QMap>
#include <QString>

#include "app_export.h"

namespace MyStrings {
// "dn_host", trimmed and without one trailing "/", becomes the model download host; an absent or blank
// entry leaves the host as it was.
APP_EXPORT void applySystemConfig(const QMap<QString, QString>& config);
}  // namespace MyStrings
