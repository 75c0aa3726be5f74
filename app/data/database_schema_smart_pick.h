// Smart pick's tables. IF NOT EXISTS throughout, so the upgrade ladder can run them on older files.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

// The project table, and the images table.
APP_EXPORT void createSmartPickTables(SqliteConnection& db);
APP_EXPORT void createSpImagesTable(SqliteConnection& db);

}  // namespace DatabaseSchema
