// The ladder steps that carry rows over (table rebuilds, value conversions, purges). Each runs inside the
// upgrade's one transaction and does nothing when its table is absent, unless said otherwise.
#pragma once

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

APP_EXPORT void ensurePickPhotoSchema(SqliteConnection& db);
// Drops pose_weight and the NOT NULL weights of early face-replacement tables.
APP_EXPORT void migrateOgpFaceReplacementsToFinalSchema(SqliteConnection& db);
APP_EXPORT void migrateSpPickV27(SqliteConnection& db);
// Turns the one-scene-per-photo link table into a many-to-many one.
APP_EXPORT void migrateFcImageScenesManyToMany(SqliteConnection& db);
APP_EXPORT void migratePrPresetsFacialColumns(SqliteConnection& db);
// Numbers each photo's replacements 1, 2, 3, ... by update time, then id.
APP_EXPORT void migrateOgpFaceReplacementsBlendSeq(SqliteConnection& db);
// replace_range: a percentage (default 100) becomes a crop scale (default 2.3) within [1.5, 2.8].
APP_EXPORT void migrateOgpReplaceRangeToCropScale(SqliteConnection& db);
APP_EXPORT void dropOgpImagesWorkingPathColumns(SqliteConnection& db);
APP_EXPORT void purgeOgpReferenceAssets(SqliteConnection& db);
APP_EXPORT void dropOgpFaceReplacementLockColumns(SqliteConnection& db);
// Rebuilds ogp_face_replacements into the current form (creating it when missing), keeping row ids.
APP_EXPORT void migrateOgpFaceReplacementsForBaked(SqliteConnection& db);

}  // namespace DatabaseSchema
