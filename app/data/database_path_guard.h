// Makes sure the database's folder exists and can be written, repairing the user's write bit when it
// cannot.
#pragma once

#include <QString>

#include "app_export.h"
#include "data/database_file_system.h"

// Throws DatabaseStateError with dirNotWritableMessage when the folder stays unwritable after repair, and
// AppFileSystemException when the folder cannot be created.
APP_EXPORT void ensureDatabaseWritable(DatabaseFileSystem& fs, const QString& databasePath);
