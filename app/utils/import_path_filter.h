// Which paths are never imported from the user's folders: hidden entries and the system files that other
// systems leave in folders, wherever they occur in the path.
#pragma once

#include <QString>

#include "app_export.h"

// True for an empty path and for a path with a component that starts with "." or names a system file
// ("thumbs.db", "desktop.ini", "__macosx", "$recycle.bin", "system volume information", in any case).
APP_EXPORT bool shouldSkipPathForUserFolderImport(const QString& path);
