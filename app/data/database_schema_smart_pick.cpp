#include "data/database_schema_smart_pick.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createSmartPickTables(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS sp_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  description TEXT,
  path TEXT NOT NULL,
  settings_json TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  total_photo_count INTEGER NOT NULL DEFAULT 0,
  normal_photo_count INTEGER NOT NULL DEFAULT 0,
  pick_session_state INTEGER NOT NULL DEFAULT 0,
  pick_started_at INTEGER,
  pick_completed_at INTEGER
);
)sql");
  createSpImagesTable(db);
}

void createSpImagesTable(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS sp_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  file_size INTEGER,
  created_at INTEGER NOT NULL,
  is_deleted INTEGER NOT NULL DEFAULT 0,
  m_closed_eye INTEGER NOT NULL DEFAULT 0,
  m_blur INTEGER NOT NULL DEFAULT 0,
  m_overexposure INTEGER NOT NULL DEFAULT 0,
  m_underexposure INTEGER NOT NULL DEFAULT 0,
  m_duplicate INTEGER NOT NULL DEFAULT 0,
  ai_closed_eye INTEGER NOT NULL DEFAULT 0,
  ai_blur INTEGER NOT NULL DEFAULT 0,
  ai_overexposure INTEGER NOT NULL DEFAULT 0,
  ai_underexposure INTEGER NOT NULL DEFAULT 0,
  ai_duplicate INTEGER NOT NULL DEFAULT 0,
  analysis_state INTEGER NOT NULL DEFAULT 0,
  analysis_error TEXT NOT NULL DEFAULT '',
  FOREIGN KEY (project_id) REFERENCES sp_projects (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_sp_images_project ON sp_images (project_id);
CREATE INDEX IF NOT EXISTS idx_sp_images_deleted ON sp_images (is_deleted);
)sql");
}

}  // namespace DatabaseSchema
