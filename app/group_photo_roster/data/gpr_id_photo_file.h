// Whether a single photo's stored file may be deleted with its row: only a file inside the project's
// folder, compared on canonical paths so that links and ".." cannot lead outside it.
#pragma once

#include <QString>

#include "app_export.h"

APP_EXPORT bool gprIdPhotoFileInsideProject(const QString& storedPath, const QString& projectFolder);
