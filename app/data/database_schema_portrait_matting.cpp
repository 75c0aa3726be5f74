#include "data/database_schema_portrait_matting.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createPortraitMattingTables(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS pm_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  path TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  image_count INTEGER DEFAULT 0,
  current_selected_image_id INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS pm_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  file_size INTEGER,
  created_at INTEGER NOT NULL,
  background_index INTEGER NOT NULL DEFAULT 0,
  edge_adjust REAL NOT NULL DEFAULT 0,
  subject_offset_x REAL NOT NULL DEFAULT 0,
  subject_offset_y REAL NOT NULL DEFAULT 0,
  subject_scale REAL NOT NULL DEFAULT 1.0,
  has_preview INTEGER NOT NULL DEFAULT 0,
  preview_edge_adjust REAL NOT NULL DEFAULT 0,
  id_photo_crop_enabled INTEGER NOT NULL DEFAULT 0,
  id_photo_spec_id TEXT NOT NULL DEFAULT '',
  FOREIGN KEY (project_id) REFERENCES pm_projects (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_pm_images_project_id ON pm_images (project_id);
)sql");
}

}  // namespace DatabaseSchema
