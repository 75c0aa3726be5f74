// A depth-first walk below a folder that never follows links, never enters hidden or system folders
// (shouldSkipPathForUserFolderImport) and never fails on a folder it cannot list.
#pragma once

#include <QString>
#include <qcoro/qcoroasyncgenerator.h>

#include "app_export.h"
#include "utils/app_file_system.h"

// The entries below the folder (files, folders, links as links), each folder's entries right after it.
// Each folder is listed in one go when the walk reaches it. Dropping the generator stops the walk.
APP_EXPORT QCoro::AsyncGenerator<AppDirEntry> safeDirectoryEntities(QString folder);
