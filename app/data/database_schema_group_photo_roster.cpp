/*
 * Creates the group photo roster's tables: projects, one group image per project, the ID photos,
 * the faces in the group image and a recycle table for faces. The ladder calls the same functions
 * on older files, where a table that already exists keeps its old columns. Columns added later
 * therefore need their own ladder steps as well.
 */
#include "data/database_schema_group_photo_roster.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createGroupPhotoRosterTables(SqliteConnection& db) {
  // UNIQUE on project_id holds gpr_group_image to one row per project. Deleting an ID photo only
  // clears id_image_id on the faces that point to it; matched_name is plain text and stays. An
  // older gpr_id_image or gpr_group_face is left as it is here, which is why step 2 adds the
  // avatar and landmark columns after this call.
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS gpr_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  description TEXT,
  path TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  id_photo_count INTEGER NOT NULL DEFAULT 0,
  group_face_count INTEGER NOT NULL DEFAULT 0,
  gpr_adjacent_gap_ui INTEGER NOT NULL DEFAULT 25
);
CREATE TABLE IF NOT EXISTS gpr_group_image (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL UNIQUE,
  stored_path TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  created_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES gpr_projects (id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS gpr_id_image (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  display_name TEXT NOT NULL,
  stored_path TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  feature BLOB NOT NULL,
  created_at INTEGER NOT NULL,
  avatar_x REAL,
  avatar_y REAL,
  avatar_w REAL,
  avatar_h REAL,
  FOREIGN KEY (project_id) REFERENCES gpr_projects (id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS gpr_group_face (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  width REAL NOT NULL,
  height REAL NOT NULL,
  confidence REAL,
  feature BLOB NOT NULL,
  landmark_blob BLOB,
  grid_row INTEGER,
  grid_col INTEGER,
  matched_name TEXT,
  match_score REAL,
  id_image_id INTEGER,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES gpr_projects (id) ON DELETE CASCADE,
  FOREIGN KEY (id_image_id) REFERENCES gpr_id_image (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_gpr_group_image_project ON gpr_group_image (project_id);
CREATE INDEX IF NOT EXISTS idx_gpr_id_image_project ON gpr_id_image (project_id);
CREATE INDEX IF NOT EXISTS idx_gpr_group_face_project ON gpr_group_face (project_id);
)sql");
  // Has to follow the script above in reading order only; step 9 calls it again for files that
  // were already past step 2.
  createGprGroupFaceRecycleTable(db);
}

void createGprGroupFaceRecycleTable(SqliteConnection& db) {
  // Repeats the columns of gpr_group_face and adds deleted_at, so a face row can be held here
  // without losing a value. A column added to one table needs adding to the other to keep that
  // true.
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS gpr_group_face_recycle (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  width REAL NOT NULL,
  height REAL NOT NULL,
  confidence REAL,
  feature BLOB NOT NULL,
  landmark_blob BLOB,
  grid_row INTEGER,
  grid_col INTEGER,
  matched_name TEXT,
  match_score REAL,
  id_image_id INTEGER,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES gpr_projects (id) ON DELETE CASCADE,
  FOREIGN KEY (id_image_id) REFERENCES gpr_id_image (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_gpr_group_face_recycle_project ON gpr_group_face_recycle (project_id);
)sql");
}

void createGprGroupFaceSuppressTable(SqliteConnection& db) {
  // Step 8 creates this table and step 9 drops it, so a file upgraded past step 8 holds it only
  // for a moment.
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS gpr_group_face_suppress (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  width REAL NOT NULL,
  height REAL NOT NULL,
  created_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES gpr_projects (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_gpr_group_face_suppress_project ON gpr_group_face_suppress (project_id);
)sql");
}

}  // namespace DatabaseSchema
