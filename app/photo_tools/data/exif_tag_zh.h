// Chinese descriptions of EXIF tags, looked up by the EXIF viewer's keys ("<directory> <tag>").
#pragma once

#include <QString>

#include "app_export.h"

// The description of the key; "—" when the table has none.
APP_EXPORT QString zhExifTagDescription(const QString& key);
// The text cut to `max` UTF-16 code units with a note of its full length: "…（共 N 字符）".
APP_EXPORT QString ptTruncateExifValue(const QString& text, int max = 1200);
