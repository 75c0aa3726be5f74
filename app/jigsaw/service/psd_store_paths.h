// Whether a path named by a stored template lies in the template folder itself, with symbolic links and
// ".." resolved: the meta files are read back from disk, so what they name is not trusted.
#pragma once

#include <QString>

#include "app_export.h"

// `folderCanonical` is the folder's canonical path. A missing file counts by its canonical parent folder;
// a dangling link, a relative or an empty path never lies inside.
APP_EXPORT bool psdStoreHolds(const QString& folderCanonical, const QString& path);
