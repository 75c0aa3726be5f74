// Portrait retouch's tables. The project tables use plain CREATE (only a new file gets them); the presets
// table uses IF NOT EXISTS.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

// The project tables, and the presets table.
APP_EXPORT void createSkinRetouchTables(SqliteConnection& db);
APP_EXPORT void createPrPresetsTable(SqliteConnection& db);

}  // namespace DatabaseSchema
