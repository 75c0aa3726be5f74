// Guest-link tokens: 24 random bytes as unpadded base64url (32 characters), compared in constant time.
#pragma once

#include <QString>

#include "app_export.h"

// From the kernel's random source; throws std::system_error when it cannot be read.
APP_EXPORT QString ppRandomToken();
// Equal texts; the time taken depends on the lengths only, not on where the texts differ.
APP_EXPORT bool ppTokensEqual(const QString& stored, const QString& given);
