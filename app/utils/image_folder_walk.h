// The image files of a folder tree, for imports from a folder.
#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"
#include "utils/app_file_system.h"

// The .jpg, .jpeg and .png files (extension in any case) below the folder, sorted by plain text order.
// Links are not followed; hidden and system entries (shouldSkipPathForUserFolderImport) are left out; a
// missing folder gives an empty list. A folder that cannot be listed fails the walk.
APP_EXPORT AppFsResult<QStringList> collectImagePathsInDirectory(const QString& folder);
