// Camera RAW photos are imported as working JPEGs in the project's cache; the project stores the working path
// and remembers the RAW file behind it.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "app_export.h"

// The normalised path, or a RAW file's working JPEG.
APP_EXPORT QString ogpImportPipelinePath(const QString& projectFolder, const QString& path);
// Working JPEG → RAW file, both normalised, for the RAW files among the paths.
APP_EXPORT QMap<QString, QString> ogpSourcePathByWorking(const QString& projectFolder, const QStringList& paths);
