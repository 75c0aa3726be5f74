// Best group photo's tables. IF NOT EXISTS throughout, so the upgrade ladder can run them on older files.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

// The project, photo, cluster and face tables, and the ones below.
APP_EXPORT void createOptimalGroupPhotoTables(SqliteConnection& db);
APP_EXPORT void createOgpBakedTables(SqliteConnection& db);
APP_EXPORT void createOgpFaceReplacementsTable(SqliteConnection& db);
APP_EXPORT void createOgpAiInpaintEditsTable(SqliteConnection& db);
// The current form of ogp_face_replacements under another name (the rebuild target of the ladder).
APP_EXPORT void createOgpFaceReplacementsTableNamed(SqliteConnection& db, const char* tableName);

}  // namespace DatabaseSchema
