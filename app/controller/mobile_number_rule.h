// Which mobile numbers the sign-in accepts: a mainland number ("86") is eleven digits beginning with 13 to
// 19; other calling codes take any number.
#pragma once

#include <QString>

#include "app_export.h"

APP_EXPORT bool isValidMobileNumber(const QString& number, const QString& prefix);
