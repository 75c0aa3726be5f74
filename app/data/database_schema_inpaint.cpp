/*
 * Creates the inpainting project and image tables, for older files as ladder step 48.
 */
#include "data/database_schema_inpaint.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createInpaintTables(SqliteConnection& db) {
  // AUTOINCREMENT ids start at 1, so the default 0 in current_selected_image_id matches no
  // generated image id. The column has no foreign key, so deleting an image does not change it.
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS ip_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  path TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  image_count INTEGER DEFAULT 0,
  current_selected_image_id INTEGER NOT NULL DEFAULT 0,
  brush_ratio REAL NOT NULL DEFAULT 0.15
);
CREATE TABLE IF NOT EXISTS ip_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  file_size INTEGER,
  created_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES ip_projects (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_ip_images_project_id ON ip_images (project_id);
)sql");
}

}  // namespace DatabaseSchema
