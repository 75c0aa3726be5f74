/*
 * Creates the face clustering tables and their indexes in one script. Rows hang off fc_projects:
 * images, clusters, scene clusters, target persons and their images refer to a project directly,
 * while faces reach it through their image. With foreign keys on, deleting a project therefore
 * removes the whole tree below it. The declarations here have to agree with the ladder's steps for
 * the same tables, since those bring older files to the same shape.
 */
#include "data/database_schema_face_cluster.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

// Fails if one of the tables already exists, so it must run on a file without them. A column added
// here also needs a ladder step, and the reverse: is_file_name_auto_named matches step 5,
// named_cover_image_path step 6 and is_scene_split step 28. Missing one side would give new and
// upgraded files different columns.
void createFaceClusterTables(SqliteConnection& db) {
  // fc_clusters and fc_faces refer to each other, and fc_clusters also names fc_target_persons
  // before it is created; SQLite accepts this because it does not look up the parent table at
  // CREATE time. Both links between clusters and faces use SET NULL, so deleting a cluster keeps
  // its faces and deleting a representative face keeps the cluster. The pair key of
  // fc_image_scenes lets one image belong to several scenes but not twice to the same one, and
  // UNIQUE on target_person_id allows one face row per target person.
  db.execute(R"sql(
CREATE TABLE fc_projects (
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
  is_file_name_auto_named INTEGER NOT NULL DEFAULT 0,
  is_scene_split INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE fc_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  file_size INTEGER,
  created_at INTEGER NOT NULL,
  is_deleted INTEGER DEFAULT 0,
  FOREIGN KEY (project_id) REFERENCES fc_projects (id) ON DELETE CASCADE
);
CREATE TABLE fc_clusters (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  name TEXT,
  image_count INTEGER DEFAULT 0,
  representative_face_id INTEGER,
  is_isolated INTEGER DEFAULT 0,
  target_person_id INTEGER,
  named_cover_image_path TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES fc_projects (id) ON DELETE CASCADE,
  FOREIGN KEY (representative_face_id) REFERENCES fc_faces (id) ON DELETE SET NULL,
  FOREIGN KEY (target_person_id) REFERENCES fc_target_persons (id) ON DELETE SET NULL
);
CREATE TABLE fc_faces (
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
  FOREIGN KEY (image_id) REFERENCES fc_images (id) ON DELETE CASCADE,
  FOREIGN KEY (cluster_id) REFERENCES fc_clusters (id) ON DELETE SET NULL
);
CREATE INDEX idx_fc_images_project_id ON fc_images (project_id);
CREATE INDEX idx_fc_clusters_project_id ON fc_clusters (project_id);
CREATE INDEX idx_fc_faces_image_id ON fc_faces (image_id);
CREATE INDEX idx_fc_faces_cluster_id ON fc_faces (cluster_id);
CREATE INDEX idx_fc_images_is_deleted ON fc_images (is_deleted);
CREATE TABLE fc_scene_clusters (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES fc_projects (id) ON DELETE CASCADE
);
CREATE INDEX idx_fc_scene_clusters_project_id ON fc_scene_clusters (project_id);
CREATE TABLE fc_image_scenes (
  image_id INTEGER NOT NULL,
  scene_cluster_id INTEGER NOT NULL,
  PRIMARY KEY (image_id, scene_cluster_id),
  FOREIGN KEY (image_id) REFERENCES fc_images (id) ON DELETE CASCADE,
  FOREIGN KEY (scene_cluster_id) REFERENCES fc_scene_clusters (id) ON DELETE CASCADE
);
CREATE TABLE fc_target_person_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  file_size INTEGER,
  created_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES fc_projects (id) ON DELETE CASCADE
);
CREATE TABLE fc_target_persons (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  name TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES fc_projects (id) ON DELETE CASCADE
);
CREATE TABLE fc_target_person_faces (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_person_id INTEGER NOT NULL,
  target_person_image_id INTEGER NOT NULL,
  feature BLOB NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  width REAL NOT NULL,
  height REAL NOT NULL,
  confidence REAL,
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
  created_at INTEGER NOT NULL,
  UNIQUE (target_person_id),
  FOREIGN KEY (target_person_id) REFERENCES fc_target_persons (id) ON DELETE CASCADE,
  FOREIGN KEY (target_person_image_id) REFERENCES fc_target_person_images (id) ON DELETE CASCADE
);
CREATE INDEX idx_fc_target_person_images_project_id ON fc_target_person_images (project_id);
CREATE INDEX idx_fc_target_persons_project_id ON fc_target_persons (project_id);
CREATE INDEX idx_fc_target_person_faces_target_person_id ON fc_target_person_faces (target_person_id);
CREATE INDEX idx_fc_target_person_faces_target_person_image_id ON fc_target_person_faces (target_person_image_id);
)sql");
}

}  // namespace DatabaseSchema
