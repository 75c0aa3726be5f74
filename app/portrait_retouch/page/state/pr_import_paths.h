// Which of the paths given to an import are new to the project: compared in normalised form ("." segments
// and doubled separators count once), kept in the form given.
#pragma once

#include <QStringList>

#include "app_export.h"

APP_EXPORT QStringList prNewImportPaths(const QStringList& projectPaths, const QStringList& given);
