// Which of the paths offered to a project's import are new: those whose normalised form is neither a photo
// of the project nor an earlier path of the same offer. Letter case counts.
#pragma once

#include <QStringList>

#include "app_export.h"

// The new paths as given, in their order; `importedPaths` are the project's photos.
APP_EXPORT QStringList newImportPaths(const QStringList& importedPaths, const QStringList& paths);
