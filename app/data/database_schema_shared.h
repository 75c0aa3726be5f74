// The app-wide tables that belong to no tool. IF NOT EXISTS, so the upgrade ladder can run them on older files.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

APP_EXPORT void createTrackingTable(SqliteConnection& db);

}  // namespace DatabaseSchema
