// Whether a path named by a stored template lies in the template folder itself, with symbolic links and
// ".." resolved: the meta files are read back from disk, so what they name is not trusted.
#pragma once

#include <QString>

#include "app_export.h"

// `folderCanonical` is the folder's canonical path. A missing file counts by its canonical parent folder;
// a dangling link, a relative or an empty path never lies inside.
APP_EXPORT bool psdStoreHolds(const QString& folderCanonical, const QString& path);
// What deleting `path` may delete: its entry in the folder itself, its folder resolved but a link kept as the
// link (so deleting it never reaches what it points to); else empty.
APP_EXPORT QString psdStoreEntryToDelete(const QString& folderCanonical, const QString& path);
