// The schema of the app's database: the create callback for a new file and the numbered upgrade ladder
// for older ones. Both run inside the opener's one exclusive transaction, with foreign keys off.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

inline constexpr int kCurrentVersion = 51;

// Creates every table of the current version on an empty file: the tools' parts (database_schema_parts.h).
APP_EXPORT void createAll(SqliteConnection& db);
// Runs, in ascending order, every step numbered above `storedVersion`.
APP_EXPORT void upgrade(SqliteConnection& db, int storedVersion);

}  // namespace DatabaseSchema
