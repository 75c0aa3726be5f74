// Client photo selection's tables. IF NOT EXISTS throughout, so the upgrade ladder can run them on older
// files.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

// The settings, project and photo tables, and the ones below.
APP_EXPORT void createPickPhotoTables(SqliteConnection& db);
APP_EXPORT void createPickPresetTables(SqliteConnection& db);
APP_EXPORT void createPpProjectUpsellPackageTable(SqliteConnection& db);
APP_EXPORT void createPpUpsellTemplateTables(SqliteConnection& db);

}  // namespace DatabaseSchema
