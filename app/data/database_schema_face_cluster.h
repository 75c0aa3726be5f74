// Face clustering's tables. Plain CREATE: only a new file gets them; what later versions added comes
// from the upgrade ladder's own steps.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

APP_EXPORT void createFaceClusterTables(SqliteConnection& db);

}  // namespace DatabaseSchema
