/*
 * Carries out the larger ladder steps, those that rebuild a table, rewrite rows or add many
 * columns. The functions look at the schema they find instead of a version number, and mostly skip
 * a table that is missing. Where a key or a NOT NULL rule has to change, they build a second
 * table, copy the rows, drop the old table and rename the new one. They count on the ladder's
 * order for the columns they name, and on the caller's transaction to undo a step that fails
 * halfway.
 */
#include "data/database_schema_migrations.h"

#include <QStringList>

#include <array>
#include <utility>
#include <vector>

#include "data/database_schema_columns.h"
#include "data/database_schema_optimal_group_photo.h"
#include "data/sqlite_database.h"

namespace DatabaseSchema {

namespace {

using ColumnDeclaration = std::pair<const char*, const char*>;

void addColumns(SqliteConnection& db, const QString& table, const std::vector<ColumnDeclaration>& columns) {
  for (const auto& [column, declaration] : columns) {
    addColumnIfMissing(db, table, QString::fromLatin1(column), QString::fromLatin1(declaration));
  }
}

// PRAGMA table_info rows: cid, name, type, notnull, dflt_value, pk.
struct ColumnInfo {
  QString name;
  // True when table_info reports 1 in its notnull field.
  bool notNull = false;
};

// Gives an empty list for a table that does not exist.
std::vector<ColumnInfo> columnInfo(SqliteConnection& db, const QString& table) {
  SqliteStatement query = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table).toStdString());
  std::vector<ColumnInfo> columns;
  while (query.step()) columns.push_back({query.text(1), query.int64(3) == 1});
  return columns;
}

bool hasColumn(const std::vector<ColumnInfo>& columns, const QString& name) {
  for (const ColumnInfo& column : columns) {
    // The comparison is case-sensitive, while SQLite treats column names as equal regardless of
    // case, so names must be spelled as in the table.
    if (column.name == name) return true;
  }
  return false;
}

}  // namespace

// Each table is checked on its own, so a file that has only some of them gets the columns for
// those and no error for the rest. Columns already present are skipped, which makes a second run
// harmless.
void ensurePickPhotoSchema(SqliteConnection& db) {
  if (tableExists(db, QStringLiteral("pp_projects"))) {
    addColumns(db, QStringLiteral("pp_projects"),
               {{"pick_phase", "INTEGER NOT NULL DEFAULT 0"},
                {"remote_delivery_token", "TEXT"},
                {"remote_delivery_token_expires_at", "INTEGER"},
                {"remote_delivery_token_validity", "INTEGER NOT NULL DEFAULT 4"},
                {"remote_delivery_root_path", "TEXT"}});
  }
  if (tableExists(db, QStringLiteral("pp_images"))) {
    addColumns(db, QStringLiteral("pp_images"),
               {{"order_num", "INTEGER DEFAULT 0"},
                {"retouched_path", "TEXT"},
                {"recommended", "INTEGER NOT NULL DEFAULT 0"}});
  }
  if (tableExists(db, QStringLiteral("pp_project_settings"))) {
    addColumns(db, QStringLiteral("pp_project_settings"),
               {{"recommend_pin_first", "INTEGER NOT NULL DEFAULT 0"},
                {"base_selectable_count", "INTEGER"},
                {"upsell_enabled", "INTEGER NOT NULL DEFAULT 0"},
                {"upsell_per_photo_extra", "INTEGER NOT NULL DEFAULT 0"},
                {"upsell_packages_allow_multi", "INTEGER NOT NULL DEFAULT 0"},
                {"pick_list_layout", "INTEGER NOT NULL DEFAULT 0"},
                {"pick_thumb_fit", "INTEGER NOT NULL DEFAULT 1"},
                {"pick_show_photo_info", "INTEGER NOT NULL DEFAULT 0"},
                {"wm_enabled", "INTEGER NOT NULL DEFAULT 0"},
                {"wm_type", "INTEGER NOT NULL DEFAULT 0"},
                {"wm_layout", "INTEGER NOT NULL DEFAULT 0"},
                {"wm_grid_index", "INTEGER NOT NULL DEFAULT 4"},
                {"wm_opacity", "INTEGER NOT NULL DEFAULT 30"},
                {"wm_text", "TEXT"},
                {"wm_text_color", "INTEGER NOT NULL DEFAULT 4294967295"},
                {"wm_image_file", "TEXT"},
                {"selected_upsell_package_ids", "TEXT"}});
  }
}

// Rebuilds the table when it still has pose_weight or when one of the three weights is NOT NULL.
// In the rebuilt table the weights may be NULL and pose_weight is gone. A table in neither state
// is left untouched.
void migrateOgpFaceReplacementsToFinalSchema(SqliteConnection& db) {
  const QString table = QStringLiteral("ogp_face_replacements");
  if (!tableExists(db, table)) return;
  const std::vector<ColumnInfo> columns = columnInfo(db, table);
  const std::array<QString, 3> weights = {QStringLiteral("expression_weight"), QStringLiteral("eye_retarget_weight"),
                                          QStringLiteral("lip_retarget_weight")};
  bool needsRebuild = hasColumn(columns, QStringLiteral("pose_weight"));
  for (const ColumnInfo& column : columns) {
    for (const QString& weight : weights) needsRebuild = needsRebuild || (column.name == weight && column.notNull);
  }
  if (!needsRebuild) return;

  // Dropping a leftover table of this name first keeps the CREATE from failing. Only columns
  // listed here survive the rebuild. UNIQUE on target_face_id also applies to the copy, so two old
  // rows for the same target would make the INSERT fail.
  db.execute(R"sql(
DROP TABLE IF EXISTS ogp_face_replacements__new;
CREATE TABLE ogp_face_replacements__new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  target_face_id INTEGER NOT NULL UNIQUE,
  source_face_id INTEGER NOT NULL,
  fusion_mode INTEGER NOT NULL DEFAULT 0,
  expression_weight REAL,
  eye_retarget_weight REAL,
  lip_retarget_weight REAL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES ogp_projects (id) ON DELETE CASCADE,
  FOREIGN KEY (target_face_id) REFERENCES ogp_faces (id) ON DELETE CASCADE,
  FOREIGN KEY (source_face_id) REFERENCES ogp_faces (id) ON DELETE CASCADE
);
)sql");
  // This list is matched by position to the INSERT's column list below, so both must keep the same
  // order.
  QStringList selected = {QStringLiteral("id"), QStringLiteral("project_id"), QStringLiteral("target_face_id"),
                          QStringLiteral("source_face_id")};
  // For a table without fusion_mode the SELECT reads 0 in its place, giving "id, project_id,
  // target_face_id, source_face_id, 0, expression_weight" and so on.
  selected.append(hasColumn(columns, QStringLiteral("fusion_mode")) ? QStringLiteral("fusion_mode")
                                                                     : QStringLiteral("0"));
  for (const QString& weight : weights) {
    selected.append(hasColumn(columns, weight) ? weight : QStringLiteral("CAST(NULL AS REAL)"));
  }
  selected.append(QStringLiteral("updated_at"));
  db.execute(QStringLiteral("INSERT INTO ogp_face_replacements__new (id, project_id, target_face_id, "
                            "source_face_id, fusion_mode, expression_weight, eye_retarget_weight, "
                            "lip_retarget_weight, updated_at) SELECT %1 FROM ogp_face_replacements")
                 .arg(selected.join(QStringLiteral(", ")))
                 .toStdString());
  // The old table must go before the rename, since its name has to be free. Its index disappears
  // with it, so the index is created afterwards.
  db.execute(R"sql(
DROP TABLE ogp_face_replacements;
ALTER TABLE ogp_face_replacements__new RENAME TO ogp_face_replacements;
CREATE INDEX IF NOT EXISTS idx_ogp_face_repl_project ON ogp_face_replacements (project_id);
)sql");
}

// Does not check for the tables, so sp_projects and sp_images must both exist; steps 25 and 26 run
// just before it in the ladder.
void migrateSpPickV27(SqliteConnection& db) {
  addColumns(db, QStringLiteral("sp_projects"),
             {{"pick_session_state", "INTEGER NOT NULL DEFAULT 0"},
              {"pick_started_at", "INTEGER"},
              {"pick_completed_at", "INTEGER"}});
  // Only pointers are stored, which works because the names are string literals and outlive the
  // list.
  std::vector<ColumnDeclaration> flags;
  for (const char* name : {"m_closed_eye", "m_blur", "m_overexposure", "m_underexposure", "m_duplicate",
                           "ai_closed_eye", "ai_blur", "ai_overexposure", "ai_underexposure", "ai_duplicate",
                           "analysis_state"}) {
    flags.emplace_back(name, "INTEGER NOT NULL DEFAULT 0");
  }
  addColumns(db, QStringLiteral("sp_images"), flags);
}

// Changes the key of fc_image_scenes from image_id to the pair of image and scene, so that an
// image can belong to several scenes. Existing assignments are kept.
void migrateFcImageScenesManyToMany(SqliteConnection& db) {
  if (!tableExists(db, QStringLiteral("fc_image_scenes"))) return;
  const std::optional<QString> statement =
      db.queryText("SELECT sql FROM sqlite_master WHERE type='table' AND name='fc_image_scenes' LIMIT 1");
  // Looks for the pair key in the stored CREATE text, in lower case. The match depends on spacing,
  // so a table written differently is rebuilt once more, with the same rows as the result.
  if (statement.value_or(QString()).toLower().contains(QStringLiteral("primary key (image_id, scene_cluster_id)"))) {
    return;
  }
  db.execute(R"sql(
DROP TABLE IF EXISTS fc_image_scenes__m2m;
CREATE TABLE fc_image_scenes__m2m (
  image_id INTEGER NOT NULL,
  scene_cluster_id INTEGER NOT NULL,
  PRIMARY KEY (image_id, scene_cluster_id),
  FOREIGN KEY (image_id) REFERENCES fc_images (id) ON DELETE CASCADE,
  FOREIGN KEY (scene_cluster_id) REFERENCES fc_scene_clusters (id) ON DELETE CASCADE
);
INSERT OR IGNORE INTO fc_image_scenes__m2m (image_id, scene_cluster_id)
  SELECT image_id, scene_cluster_id FROM fc_image_scenes;
DROP TABLE fc_image_scenes;
ALTER TABLE fc_image_scenes__m2m RENAME TO fc_image_scenes;
)sql");
}

// Adds 24 columns: skin_clarity_degree, a left, right and linked column for each of four eye
// settings, and eleven for nose and mouth. The linked columns default to 1, the others to 0.
void migratePrPresetsFacialColumns(SqliteConnection& db) {
  const QString table = QStringLiteral("pr_presets");
  if (!tableExists(db, table)) return;
  addColumnIfMissing(db, table, QStringLiteral("skin_clarity_degree"), QStringLiteral("REAL DEFAULT 0"));
  for (const char* feature : {"eye_size", "eye_distance", "eye_tilt", "eye_position"}) {
    const QString name = QString::fromLatin1(feature);
    addColumnIfMissing(db, table, name + QStringLiteral("_left"), QStringLiteral("REAL DEFAULT 0"));
    addColumnIfMissing(db, table, name + QStringLiteral("_right"), QStringLiteral("REAL DEFAULT 0"));
    addColumnIfMissing(db, table, name + QStringLiteral("_linked"), QStringLiteral("INTEGER DEFAULT 1"));
  }
  for (const char* column : {"nose_size_adjust", "nose_height_adjust", "nose_lr_adjust", "nose_bridge_adjust",
                             "nose_ala_adjust", "nose_tip_adjust", "mouth_size_adjust", "mouth_width_adjust",
                             "mouth_ud_adjust", "mouth_lr_adjust", "mouth_tilt_adjust"}) {
    addColumnIfMissing(db, table, QString::fromLatin1(column), QStringLiteral("REAL DEFAULT 0"));
  }
}

// Numbers the replacements within each image from 1 upwards, oldest first. For rows with (id,
// updated_at) of (7, 100), (3, 100) and (9, 50), row 9 gets 1, row 3 gets 2 and row 7 gets 3, as
// equal times are ordered by id. A replacement whose target face no longer exists falls out of the
// join and keeps 0.
void migrateOgpFaceReplacementsBlendSeq(SqliteConnection& db) {
  if (!tableExists(db, QStringLiteral("ogp_face_replacements"))) return;
  addColumnIfMissing(db, QStringLiteral("ogp_face_replacements"), QStringLiteral("blend_seq"),
                     QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
  // The ids are collected first, so that no UPDATE runs while this query is still reading the same
  // table.
  std::vector<std::int64_t> imageIds;
  SqliteStatement images = db.prepare(
      "SELECT DISTINCT f.image_id FROM ogp_face_replacements r JOIN ogp_faces f ON r.target_face_id = f.id");
  while (images.step()) imageIds.push_back(images.int64(0));

  SqliteStatement replacements = db.prepare(
      "SELECT r.id FROM ogp_face_replacements r JOIN ogp_faces f ON r.target_face_id = f.id "
      "WHERE f.image_id = ? ORDER BY r.updated_at ASC, r.id ASC");
  SqliteStatement update = db.prepare("UPDATE ogp_face_replacements SET blend_seq = ? WHERE id = ?");
  for (const std::int64_t imageId : imageIds) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    replacements.reset();
    replacements.bind(1, imageId);
    std::vector<std::int64_t> ids;
    while (replacements.step()) ids.push_back(replacements.int64(0));
    std::int64_t sequence = 0;
    for (const std::int64_t id : ids) {
      update.reset();
      update.bind(1, ++sequence).bind(2, id).run();
    }
  }
}

void migrateOgpReplaceRangeToCropScale(SqliteConnection& db) {
  if (!tableExists(db, QStringLiteral("ogp_face_replacements"))) return;
  // Percentages become crop scales: 100 turns into 2.3, 50 into 1.15 and then 1.5, and 150 into
  // 3.45 and then 2.8. Values of 10 or less are not converted, so a second run leaves results
  // between 1.5 and 2.8 unchanged. NULL stays NULL through both statements.
  db.execute(R"sql(
UPDATE ogp_face_replacements SET replace_range = replace_range / 100.0 * 2.3 WHERE replace_range > 10;
UPDATE ogp_face_replacements SET replace_range = MIN(2.8, MAX(1.5, replace_range));
)sql");
}

// Takes away the columns that step 2 added, and skips those a file never had.
void dropOgpImagesWorkingPathColumns(SqliteConnection& db) {
  if (!tableExists(db, QStringLiteral("ogp_images"))) return;
  dropColumnIfExists(db, QStringLiteral("ogp_images"), QStringLiteral("working_path"));
  dropColumnIfExists(db, QStringLiteral("ogp_images"), QStringLiteral("is_edited"));
}

void purgeOgpReferenceAssets(SqliteConnection& db) {
  if (!tableExists(db, QStringLiteral("ogp_images"))) return;
  // The order matters: the replacements are found through ogp_faces, so they go before the faces.
  // Each table is handled explicitly because foreign keys are off during the upgrade and nothing
  // cascades. The image rows remain and are only marked as deleted. A NULL flag counts as 0, so
  // such images are untouched.
  db.execute(R"sql(
DELETE FROM ogp_face_replacements WHERE
  target_face_id IN (SELECT f.id FROM ogp_faces f JOIN ogp_images i ON f.image_id = i.id
                     WHERE IFNULL(i.is_reference_asset, 0) = 1)
  OR source_face_id IN (SELECT f.id FROM ogp_faces f JOIN ogp_images i ON f.image_id = i.id
                        WHERE IFNULL(i.is_reference_asset, 0) = 1);
DELETE FROM ogp_faces WHERE image_id IN (SELECT id FROM ogp_images WHERE IFNULL(is_reference_asset, 0) = 1);
UPDATE ogp_images SET is_deleted = 1 WHERE IFNULL(is_reference_asset, 0) = 1;
)sql");
}

void dropOgpFaceReplacementLockColumns(SqliteConnection& db) {
  if (!tableExists(db, QStringLiteral("ogp_face_replacements"))) return;
  dropColumnIfExists(db, QStringLiteral("ogp_face_replacements"), QStringLiteral("edit_locked_stroke_seq"));
  dropColumnIfExists(db, QStringLiteral("ogp_face_replacements"), QStringLiteral("edit_locked"));
}

// Rebuilds the table in the form createOgpFaceReplacementsTableNamed gives it, or simply creates
// it when it is missing.
void migrateOgpFaceReplacementsForBaked(SqliteConnection& db) {
  if (!tableExists(db, QStringLiteral("ogp_face_replacements"))) {
    createOgpFaceReplacementsTable(db);
    return;
  }
  createOgpFaceReplacementsTableNamed(db, "ogp_face_replacements_v47");
  // Every column is named, so the copy fails if one is absent: steps 3, 22, 23, 33, 34, 35, 37 and
  // 41 must have run before. The two lists match by position. Copying id keeps the row ids, and a
  // column left out of the lists would lose its values with the old table.
  db.execute(R"sql(
INSERT INTO ogp_face_replacements_v47 (id, project_id, target_face_id, source_face_id, fusion_mode,
  replace_eyes_only, identity_enhance, expression_weight, eye_retarget_weight, lip_retarget_weight,
  face_sharpen_amount, replace_range, expression_controls_json, blend_seq, updated_at)
SELECT id, project_id, target_face_id, source_face_id, fusion_mode,
  replace_eyes_only, identity_enhance, expression_weight, eye_retarget_weight, lip_retarget_weight,
  face_sharpen_amount, replace_range, expression_controls_json, blend_seq, updated_at
FROM ogp_face_replacements;
DROP TABLE ogp_face_replacements;
ALTER TABLE ogp_face_replacements_v47 RENAME TO ogp_face_replacements;
)sql");
  // The indexes went with the dropped table; recreate them on the renamed one.
  createOgpFaceReplacementsTable(db);
}

}  // namespace DatabaseSchema
