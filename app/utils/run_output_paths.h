// Where a batch run writes its copies in a folder: each photo's own file name, except that no copy may take
// the place of a photo of the run (the folder may hold the sources themselves) or of an earlier copy of the
// same run; such a name becomes name_1, name_2 … before the extension. A file left there by an earlier run is
// replaced.
#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

// One output path per source, in the order of the sources.
APP_EXPORT QStringList runOutputPaths(const QString& folder, const QStringList& sources);
