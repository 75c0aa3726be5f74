#include "data/database_schema_optimal_group_photo.h"

#include <fmt/format.h>

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createOptimalGroupPhotoTables(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS ogp_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  description TEXT,
  path TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  image_count INTEGER DEFAULT 0,
  person_count INTEGER DEFAULT 0,
  cluster_count INTEGER DEFAULT 0,
  is_clustered INTEGER DEFAULT 0,
  primary_image_id INTEGER,
  auto_detect_closed_eye INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS ogp_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  file_size INTEGER,
  created_at INTEGER NOT NULL,
  is_deleted INTEGER DEFAULT 0,
  is_reference_asset INTEGER NOT NULL DEFAULT 0,
  star_rating INTEGER NOT NULL DEFAULT 0,
  source_path TEXT,
  FOREIGN KEY (project_id) REFERENCES ogp_projects (id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS ogp_clusters (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  name TEXT,
  image_count INTEGER DEFAULT 0,
  representative_face_id INTEGER,
  is_isolated INTEGER DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES ogp_projects (id) ON DELETE CASCADE,
  FOREIGN KEY (representative_face_id) REFERENCES ogp_faces (id) ON DELETE SET NULL
);
CREATE TABLE IF NOT EXISTS ogp_faces (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  image_id INTEGER NOT NULL,
  cluster_id INTEGER,
  x REAL NOT NULL,
  y REAL NOT NULL,
  width REAL NOT NULL,
  height REAL NOT NULL,
  confidence REAL,
  feature BLOB NOT NULL,
  left_eye_x REAL,
  left_eye_y REAL,
  right_eye_x REAL,
  right_eye_y REAL,
  nose_x REAL,
  nose_y REAL,
  left_mouth_x REAL,
  left_mouth_y REAL,
  right_mouth_x REAL,
  right_mouth_y REAL,
  landmarks_106_json TEXT,
  has_closed_eye INTEGER NOT NULL DEFAULT 0,
  min_eye_open_prob REAL,
  head_pitch_deg REAL,
  head_yaw_deg REAL,
  head_roll_deg REAL,
  FOREIGN KEY (image_id) REFERENCES ogp_images (id) ON DELETE CASCADE,
  FOREIGN KEY (cluster_id) REFERENCES ogp_clusters (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_ogp_images_project_id ON ogp_images (project_id);
CREATE INDEX IF NOT EXISTS idx_ogp_clusters_project_id ON ogp_clusters (project_id);
CREATE INDEX IF NOT EXISTS idx_ogp_faces_image_id ON ogp_faces (image_id);
CREATE INDEX IF NOT EXISTS idx_ogp_faces_cluster_id ON ogp_faces (cluster_id);
CREATE INDEX IF NOT EXISTS idx_ogp_images_is_deleted ON ogp_images (is_deleted);
)sql");
  createOgpBakedTables(db);
  createOgpFaceReplacementsTable(db);
  createOgpAiInpaintEditsTable(db);
}

void createOgpBakedTables(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS ogp_baked_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  image_id INTEGER NOT NULL UNIQUE,
  path TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  file_size INTEGER,
  baked_at INTEGER NOT NULL,
  FOREIGN KEY (image_id) REFERENCES ogp_images (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_ogp_baked_images_image ON ogp_baked_images (image_id);
CREATE TABLE IF NOT EXISTS ogp_baked_faces (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  baked_image_id INTEGER NOT NULL,
  image_id INTEGER NOT NULL,
  original_face_id INTEGER,
  cluster_id INTEGER,
  x REAL NOT NULL,
  y REAL NOT NULL,
  width REAL NOT NULL,
  height REAL NOT NULL,
  confidence REAL,
  feature BLOB NOT NULL,
  left_eye_x REAL,
  left_eye_y REAL,
  right_eye_x REAL,
  right_eye_y REAL,
  nose_x REAL,
  nose_y REAL,
  left_mouth_x REAL,
  left_mouth_y REAL,
  right_mouth_x REAL,
  right_mouth_y REAL,
  landmarks_106_json TEXT,
  has_closed_eye INTEGER NOT NULL DEFAULT 0,
  min_eye_open_prob REAL,
  head_pitch_deg REAL,
  head_yaw_deg REAL,
  head_roll_deg REAL,
  FOREIGN KEY (baked_image_id) REFERENCES ogp_baked_images (id) ON DELETE CASCADE,
  FOREIGN KEY (image_id) REFERENCES ogp_images (id) ON DELETE CASCADE,
  FOREIGN KEY (original_face_id) REFERENCES ogp_faces (id) ON DELETE SET NULL,
  FOREIGN KEY (cluster_id) REFERENCES ogp_clusters (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_ogp_baked_faces_image ON ogp_baked_faces (image_id);
CREATE INDEX IF NOT EXISTS idx_ogp_baked_faces_baked_image ON ogp_baked_faces (baked_image_id);
)sql");
}

void createOgpFaceReplacementsTableNamed(SqliteConnection& db, const char* tableName) {
  db.execute(fmt::format(R"sql(
CREATE TABLE IF NOT EXISTS {} (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  target_face_id INTEGER,
  source_face_id INTEGER NOT NULL,
  fusion_mode INTEGER NOT NULL DEFAULT 0,
  replace_eyes_only INTEGER NOT NULL DEFAULT 0,
  identity_enhance INTEGER NOT NULL DEFAULT 1,
  expression_weight REAL,
  eye_retarget_weight REAL,
  lip_retarget_weight REAL,
  face_sharpen_amount REAL,
  replace_range REAL DEFAULT 2.3,
  expression_controls_json TEXT,
  blend_seq INTEGER NOT NULL DEFAULT 0,
  target_baked_face_id INTEGER,
  source_baked_face_id INTEGER,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES ogp_projects (id) ON DELETE CASCADE,
  FOREIGN KEY (target_face_id) REFERENCES ogp_faces (id) ON DELETE CASCADE,
  FOREIGN KEY (source_face_id) REFERENCES ogp_faces (id) ON DELETE CASCADE,
  FOREIGN KEY (target_baked_face_id) REFERENCES ogp_baked_faces (id) ON DELETE CASCADE,
  FOREIGN KEY (source_baked_face_id) REFERENCES ogp_baked_faces (id) ON DELETE SET NULL
);
)sql",
                         tableName));
}

void createOgpFaceReplacementsTable(SqliteConnection& db) {
  createOgpFaceReplacementsTableNamed(db, "ogp_face_replacements");
  db.execute(R"sql(
CREATE INDEX IF NOT EXISTS idx_ogp_face_repl_project ON ogp_face_replacements (project_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_face ON ogp_face_replacements (target_face_id)
  WHERE target_face_id IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_baked ON ogp_face_replacements (target_baked_face_id)
  WHERE target_baked_face_id IS NOT NULL;
)sql");
}

void createOgpAiInpaintEditsTable(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS ogp_ai_inpaint_edits (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  image_id INTEGER NOT NULL,
  blend_seq INTEGER NOT NULL,
  selection_left REAL NOT NULL,
  selection_top REAL NOT NULL,
  selection_width REAL NOT NULL,
  selection_height REAL NOT NULL,
  crop_left REAL NOT NULL,
  crop_top REAL NOT NULL,
  crop_width REAL NOT NULL,
  crop_height REAL NOT NULL,
  upload_scale REAL NOT NULL DEFAULT 1.0,
  upload_patch_width INTEGER NOT NULL DEFAULT 0,
  upload_patch_height INTEGER NOT NULL DEFAULT 0,
  api_output_width INTEGER NOT NULL DEFAULT 0,
  api_output_height INTEGER NOT NULL DEFAULT 0,
  prompt TEXT NOT NULL,
  reference_path TEXT,
  patch_relpath TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES ogp_projects (id) ON DELETE CASCADE,
  FOREIGN KEY (image_id) REFERENCES ogp_images (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_ogp_ai_inpaint_image ON ogp_ai_inpaint_edits (image_id, blend_seq);
CREATE INDEX IF NOT EXISTS idx_ogp_ai_inpaint_project ON ogp_ai_inpaint_edits (project_id);
)sql");
}

}  // namespace DatabaseSchema
