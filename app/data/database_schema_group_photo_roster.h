// Group photo roster's tables. IF NOT EXISTS throughout, so the upgrade ladder can run them on older files.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

// The project tables, and the recycle table.
APP_EXPORT void createGroupPhotoRosterTables(SqliteConnection& db);
APP_EXPORT void createGprGroupFaceRecycleTable(SqliteConnection& db);
// Exists only between ladder steps 8 and 9.
APP_EXPORT void createGprGroupFaceSuppressTable(SqliteConnection& db);

}  // namespace DatabaseSchema
