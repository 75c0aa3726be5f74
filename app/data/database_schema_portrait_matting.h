// Portrait matting's tables. IF NOT EXISTS, so the upgrade ladder can run them on older files.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

APP_EXPORT void createPortraitMattingTables(SqliteConnection& db);

}  // namespace DatabaseSchema
