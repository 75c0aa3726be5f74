// The create routines of every tool's tables, each building the current form of its tables and indexes.
// The face clustering tables and the retouch project tables use plain CREATE (they fail if the object
// exists); every other routine uses IF NOT EXISTS, so the upgrade ladder can run it on older files.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

APP_EXPORT void createFaceClusterTables(SqliteConnection& db);
APP_EXPORT void createOptimalGroupPhotoTables(SqliteConnection& db);
APP_EXPORT void createOgpBakedTables(SqliteConnection& db);
APP_EXPORT void createOgpFaceReplacementsTable(SqliteConnection& db);
APP_EXPORT void createOgpAiInpaintEditsTable(SqliteConnection& db);
APP_EXPORT void createGroupPhotoRosterTables(SqliteConnection& db);
APP_EXPORT void createGprGroupFaceRecycleTable(SqliteConnection& db);
// Exists only between ladder steps 8 and 9.
APP_EXPORT void createGprGroupFaceSuppressTable(SqliteConnection& db);
APP_EXPORT void createSkinRetouchTables(SqliteConnection& db);
APP_EXPORT void createPrPresetsTable(SqliteConnection& db);
APP_EXPORT void createPickPhotoTables(SqliteConnection& db);
APP_EXPORT void createPickPresetTables(SqliteConnection& db);
APP_EXPORT void createPpProjectUpsellPackageTable(SqliteConnection& db);
APP_EXPORT void createPpUpsellTemplateTables(SqliteConnection& db);
APP_EXPORT void createTrackingTable(SqliteConnection& db);
APP_EXPORT void createSmartPickTables(SqliteConnection& db);
APP_EXPORT void createSpImagesTable(SqliteConnection& db);
APP_EXPORT void createInpaintTables(SqliteConnection& db);
APP_EXPORT void createPortraitMattingTables(SqliteConnection& db);

// The current form of ogp_face_replacements under another name (the rebuild target of the ladder).
APP_EXPORT void createOgpFaceReplacementsTableNamed(SqliteConnection& db, const char* tableName);

}  // namespace DatabaseSchema
