/*
 * Holds the numbered steps that bring an older database to the current version, and the creation
 * of a new one from the schema parts. An upgrade starts at the step after the stored version and
 * runs upwards, each step relying on the tables and columns that earlier ones left behind. Nothing
 * here opens a transaction or stores the version number; an exception from a step simply leaves
 * upgrade. Short steps are lambdas in the table, longer ones are named functions here or in the
 * migrations.
 */
#include "data/database_schema_ladder.h"

#include <QDebug>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>

#include "data/database_schema_columns.h"
#include "data/database_schema_group_photo_roster.h"
#include "data/database_schema_inpaint.h"
#include "data/database_schema_migrations.h"
#include "data/database_schema_optimal_group_photo.h"
#include "data/database_schema_parts.h"
#include "data/database_schema_pick_photo.h"
#include "data/database_schema_portrait_matting.h"
#include "data/database_schema_shared.h"
#include "data/database_schema_smart_pick.h"
#include "data/sqlite_database.h"

namespace DatabaseSchema {

namespace {

// SQLite adds a NOT NULL column to an existing table only with a default that is not null, so such
// declarations must carry one. Existing rows then read that default, and NULL where none is
// declared.
void add(SqliteConnection& db, const char* table, const char* column, const char* declaration) {
  addColumnIfMissing(db, QString::fromLatin1(table), QString::fromLatin1(column), QString::fromLatin1(declaration));
}

void addEach(SqliteConnection& db, const char* table, std::initializer_list<const char*> columns,
             const char* declaration) {
  for (const char* column : columns) add(db, table, column, declaration);
}

// Creation comes before the column changes, because adding a column to a missing table fails and
// rolls the upgrade back.
void step2(SqliteConnection& db) {
  createOptimalGroupPhotoTables(db);
  createPickPresetTables(db);
  // working_path and is_edited are temporary on this route: the UPDATE below names both, and step
  // 39 drops them again.
  add(db, "ogp_images", "working_path", "TEXT");
  add(db, "ogp_images", "is_edited", "INTEGER DEFAULT 0");
  createOgpFaceReplacementsTable(db);
  // Rows marked as deleted keep their old values.
  db.execute("UPDATE ogp_images SET working_path = NULL, is_edited = 0 WHERE is_deleted = 0");
  createGroupPhotoRosterTables(db);
  // Needed for files that already had the roster tables, since CREATE IF NOT EXISTS does not
  // change an existing table.
  addEach(db, "gpr_id_image", {"avatar_x", "avatar_y", "avatar_w", "avatar_h"}, "REAL");
  add(db, "gpr_group_face", "landmark_blob", "BLOB");
  ensurePickPhotoSchema(db);
  createPpProjectUpsellPackageTable(db);
  createPpUpsellTemplateTables(db);
}

void step3(SqliteConnection& db) {
  // Step 42 later reads this flag to find the rows it purges.
  add(db, "ogp_images", "is_reference_asset", "INTEGER NOT NULL DEFAULT 0");
  addEach(db, "ogp_face_replacements", {"expression_weight", "eye_retarget_weight", "lip_retarget_weight"}, "REAL");
  // Runs after the weights are added, because it inspects the table as it then stands and rebuilds
  // it only if an old constraint or column remains.
  migrateOgpFaceReplacementsToFinalSchema(db);
}

// Adds fifteen columns, three for each of the five names: brow_tilt, for example, gives
// brow_tilt_left, brow_tilt_right and brow_tilt_linked. Existing presets read 0, 0 and 1 from
// them.
void step19(SqliteConnection& db) {
  for (const char* feature : {"brow_thickness", "brow_distance", "brow_tilt", "brow_shape", "brow_position"}) {
    const QString name = QString::fromLatin1(feature);
    const QString table = QStringLiteral("pr_presets");
    addColumnIfMissing(db, table, name + QStringLiteral("_left"), QStringLiteral("REAL DEFAULT 0"));
    addColumnIfMissing(db, table, name + QStringLiteral("_right"), QStringLiteral("REAL DEFAULT 0"));
    addColumnIfMissing(db, table, name + QStringLiteral("_linked"), QStringLiteral("INTEGER DEFAULT 1"));
  }
}

void step28(SqliteConnection& db) {
  add(db, "fc_projects", "is_scene_split", "INTEGER NOT NULL DEFAULT 0");
  // Here image_id alone is the key, so an image can have one scene only. Step 29 follows and
  // widens the key to the pair, which is the form a new file gets at once.
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS fc_scene_clusters (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES fc_projects (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_fc_scene_clusters_project_id ON fc_scene_clusters (project_id);
CREATE TABLE IF NOT EXISTS fc_image_scenes (
  image_id INTEGER NOT NULL PRIMARY KEY,
  scene_cluster_id INTEGER NOT NULL,
  FOREIGN KEY (image_id) REFERENCES fc_images (id) ON DELETE CASCADE,
  FOREIGN KEY (scene_cluster_id) REFERENCES fc_scene_clusters (id) ON DELETE CASCADE
);
)sql");
}

void step46(SqliteConnection& db) {
  // Removes the two columns that steps 44 and 45 added.
  dropOgpFaceReplacementLockColumns(db);
  add(db, "ogp_images", "source_path", "TEXT");
  createOgpAiInpaintEditsTable(db);
}

void step47(SqliteConnection& db) {
  createOgpBakedTables(db);
  migrateOgpFaceReplacementsForBaked(db);
}

void step50(SqliteConnection& db) {
  add(db, "pm_images", "id_photo_crop_enabled", "INTEGER NOT NULL DEFAULT 0");
  add(db, "pm_images", "id_photo_spec_id", "TEXT NOT NULL DEFAULT ''");
}

// Why the analysis could not read a photo, in the words the user sees.
void step51(SqliteConnection& db) { add(db, "sp_images", "analysis_error", "TEXT NOT NULL DEFAULT ''"); }

using Step = std::function<void(SqliteConnection&)>;

// Index i holds step i + 2.
const std::array<Step, kCurrentVersion - 1>& steps() {
  // The position decides the number: step2 sits at index 0 and step51 at index 49. Append new
  // steps at the end and raise kCurrentVersion with them; an insertion in the middle would
  // renumber every later step. Too many entries do not compile, but too few leave empty functions
  // at the end, which throw when called.
  static const std::array<Step, kCurrentVersion - 1> ladder = {
      step2,
      step3,
      [](SqliteConnection& db) { add(db, "ogp_faces", "min_eye_open_prob", "REAL"); },
      [](SqliteConnection& db) { add(db, "fc_projects", "is_file_name_auto_named", "INTEGER NOT NULL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "fc_clusters", "named_cover_image_path", "TEXT"); },
      [](SqliteConnection& db) { add(db, "ogp_faces", "landmarks_106_json", "TEXT"); },
      createGprGroupFaceSuppressTable,
      [](SqliteConnection& db) {
        // Undoes step 8 and makes sure the recycle table exists, also in files whose stored
        // version was already past step 2.
        db.execute("DROP TABLE IF EXISTS gpr_group_face_suppress");
        createGprGroupFaceRecycleTable(db);
      },
      createTrackingTable,
      [](SqliteConnection& db) {
        addEach(db, "pr_presets", {"flaw_removal_body_degree", "retouch_body_degree"}, "REAL DEFAULT 0");
      },
      [](SqliteConnection& db) { add(db, "pr_presets", "head_shrink_adjust", "REAL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "pr_presets", "small_face_adjust", "REAL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "pr_presets", "leg_lengthening", "REAL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "pr_presets", "waist_length_adjust", "REAL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "pr_presets", "upper_body_length_adjust", "REAL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "pr_presets", "neck_length_adjust", "REAL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "pr_presets", "long_legs", "REAL DEFAULT 0"); },
      step19,
      [](SqliteConnection& db) {
        add(db, "pr_presets", "skin_preset_index", "INTEGER DEFAULT 0");
        // Presets that already exist read 0.6 from this column, not 0.
        add(db, "pr_presets", "skin_preset_degree", "REAL DEFAULT 0.6");
      },
      [](SqliteConnection& db) { add(db, "ogp_images", "star_rating", "INTEGER NOT NULL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "ogp_face_replacements", "fusion_mode", "INTEGER NOT NULL DEFAULT 0"); },
      [](SqliteConnection& db) {
        add(db, "ogp_face_replacements", "replace_eyes_only", "INTEGER NOT NULL DEFAULT 0");
      },
      [](SqliteConnection& db) { add(db, "ogp_projects", "auto_detect_closed_eye", "INTEGER NOT NULL DEFAULT 1"); },
      createSmartPickTables,
      createSpImagesTable,
      migrateSpPickV27,
      step28,
      migrateFcImageScenesManyToMany,
      [](SqliteConnection& db) { add(db, "gpr_projects", "gpr_adjacent_gap_ui", "INTEGER NOT NULL DEFAULT 25"); },
      [](SqliteConnection& db) {
        // Turns a gap of 50 into 25 and leaves other values, such as 40, alone. Step 30 must come
        // first because it adds the column.
        db.execute("UPDATE gpr_projects SET gpr_adjacent_gap_ui = 25 WHERE gpr_adjacent_gap_ui = 50");
      },
      migratePrPresetsFacialColumns,
      [](SqliteConnection& db) {
        add(db, "ogp_face_replacements", "identity_enhance", "INTEGER NOT NULL DEFAULT 0");
      },
      [](SqliteConnection& db) { add(db, "ogp_face_replacements", "face_sharpen_amount", "REAL"); },
      [](SqliteConnection& db) { add(db, "ogp_face_replacements", "replace_range", "REAL DEFAULT 100"); },
      [](SqliteConnection& db) { add(db, "pr_presets", "neutral_gray_skin_degree", "REAL DEFAULT 0"); },
      migrateOgpFaceReplacementsBlendSeq,
      migrateOgpReplaceRangeToCropScale,
      dropOgpImagesWorkingPathColumns,
      // Repeats step 36 for files that skipped it.
      [](SqliteConnection& db) { add(db, "pr_presets", "neutral_gray_skin_degree", "REAL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "ogp_face_replacements", "expression_controls_json", "TEXT"); },
      purgeOgpReferenceAssets,
      [](SqliteConnection& db) {
        // No default is declared, so faces stored earlier have NULL angles, which stays distinct
        // from a measured 0.
        addEach(db, "ogp_faces", {"head_pitch_deg", "head_yaw_deg", "head_roll_deg"}, "REAL");
      },
      [](SqliteConnection& db) { add(db, "ogp_face_replacements", "edit_locked", "INTEGER NOT NULL DEFAULT 0"); },
      [](SqliteConnection& db) { add(db, "ogp_face_replacements", "edit_locked_stroke_seq", "INTEGER"); },
      step46,
      step47,
      createInpaintTables,
      createPortraitMattingTables,
      step50,
      step51,
  };
  return ladder;
}

}  // namespace

void createAll(SqliteConnection& db) {
  qInfo().noquote() << QStringLiteral("✅ 首次创建数据库，初始化表结构...");
  for (const SchemaPart createTables : schemaParts()) createTables(db);
}

void upgrade(SqliteConnection& db, int storedVersion) {
  // There is no step 1, so stored versions 0 and 1 both start at step 2, and the index below
  // cannot become negative. A stored version of 49 runs steps 50 and 51, at indexes 48 and 49; a
  // stored version of 51 runs nothing.
  for (int number = std::max(storedVersion + 1, 2); number <= kCurrentVersion; ++number) {
    steps()[static_cast<std::size_t>(number - 2)](db);
  }
}

}  // namespace DatabaseSchema
