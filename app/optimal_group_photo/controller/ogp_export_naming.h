// Where the export writes each photo, and the counter its progress text shows.
#pragma once

#include <QSet>
#include <QString>

#include "app_export.h"

enum class OgpExportFormat { jpg, psd, materialPack };

// In the folder: the photo's base name without its extension, then ".jpg" or ".psd"; a material pack is a
// folder of that name.
APP_EXPORT QString ogpExportOutputPath(const QString& folder, const QString& imagePath, OgpExportFormat format);
// The wanted path unless taken holds it (compared with links followed); else the first of name_2, name_3, …
// that it does not hold, the number before the extension of a file and at the end of a folder's name.
APP_EXPORT QString ogpUniqueExportPath(const QString& wanted, const QSet<QString>& taken, bool isFolder = false);
// The path as ogpUniqueExportPath compares it.
APP_EXPORT QString ogpExportPathKey(const QString& path);
// Of m replacements at photo fraction f: 0 up to 0.02, m from 0.93, the share between, rounded up.
APP_EXPORT int ogpExportReplacedFaceCount(int replacements, double fraction);
