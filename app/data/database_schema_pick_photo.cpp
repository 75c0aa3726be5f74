#include "data/database_schema_pick_photo.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createPickPhotoTables(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS pp_settings (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pick_mode INTEGER DEFAULT 1,
  status_remark INTEGER DEFAULT 0,
  status_tags INTEGER DEFAULT 1,
  tags TEXT,
  random_order INTEGER DEFAULT 0,
  is_pass_mode INTEGER DEFAULT 0
);
CREATE TABLE IF NOT EXISTS pp_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  path TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  image_count INTEGER DEFAULT 0,
  selected_count INTEGER DEFAULT 0,
  preset_id INTEGER,
  pick_phase INTEGER NOT NULL DEFAULT 0,
  remote_pick_token TEXT,
  remote_pick_thumb_max_edge INTEGER NOT NULL DEFAULT 1280,
  remote_pick_token_validity INTEGER NOT NULL DEFAULT 4,
  remote_pick_token_expires_at INTEGER,
  remote_delivery_token TEXT,
  remote_delivery_token_expires_at INTEGER,
  remote_delivery_token_validity INTEGER NOT NULL DEFAULT 4,
  remote_delivery_root_path TEXT
);
CREATE TABLE IF NOT EXISTS pp_project_settings (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  pick_mode INTEGER DEFAULT 1,
  status_remark INTEGER DEFAULT 0,
  status_tags INTEGER DEFAULT 1,
  tags TEXT,
  random_order INTEGER DEFAULT 0,
  is_pass_mode INTEGER DEFAULT 0,
  recommend_pin_first INTEGER NOT NULL DEFAULT 0,
  base_selectable_count INTEGER,
  upsell_enabled INTEGER NOT NULL DEFAULT 0,
  upsell_per_photo_extra INTEGER NOT NULL DEFAULT 0,
  upsell_packages_allow_multi INTEGER NOT NULL DEFAULT 0,
  pick_list_layout INTEGER NOT NULL DEFAULT 0,
  pick_thumb_fit INTEGER NOT NULL DEFAULT 1,
  pick_show_photo_info INTEGER NOT NULL DEFAULT 0,
  wm_enabled INTEGER NOT NULL DEFAULT 0,
  wm_type INTEGER NOT NULL DEFAULT 0,
  wm_layout INTEGER NOT NULL DEFAULT 0,
  wm_grid_index INTEGER NOT NULL DEFAULT 4,
  wm_opacity INTEGER NOT NULL DEFAULT 30,
  wm_text TEXT,
  wm_text_color INTEGER NOT NULL DEFAULT 4294967295,
  wm_image_file TEXT,
  selected_upsell_package_ids TEXT,
  FOREIGN KEY (project_id) REFERENCES pp_projects (id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS pp_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  name TEXT NOT NULL,
  width INTEGER DEFAULT 0,
  height INTEGER DEFAULT 0,
  status INTEGER DEFAULT 0,
  stars INTEGER DEFAULT 0,
  flag INTEGER DEFAULT 0,
  recommended INTEGER NOT NULL DEFAULT 0,
  tags TEXT,
  remark TEXT,
  order_num INTEGER DEFAULT 0,
  retouched_path TEXT,
  created_at INTEGER NOT NULL,
  FOREIGN KEY (project_id) REFERENCES pp_projects (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_pp_images_project_id ON pp_images (project_id);
CREATE INDEX IF NOT EXISTS idx_pp_project_settings_project_id ON pp_project_settings (project_id);
)sql");
  createPickPresetTables(db);
  createPpProjectUpsellPackageTable(db);
  createPpUpsellTemplateTables(db);
}

void createPickPresetTables(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS pp_pick_presets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  is_default INTEGER NOT NULL DEFAULT 0,
  pick_mode INTEGER NOT NULL DEFAULT 1,
  status_remark INTEGER NOT NULL DEFAULT 0,
  status_tags INTEGER NOT NULL DEFAULT 0,
  tags TEXT,
  random_order INTEGER NOT NULL DEFAULT 0,
  is_pass_mode INTEGER NOT NULL DEFAULT 0,
  recommend_pin_first INTEGER NOT NULL DEFAULT 0,
  base_selectable_count INTEGER,
  upsell_enabled INTEGER NOT NULL DEFAULT 0,
  upsell_per_photo_extra INTEGER NOT NULL DEFAULT 0,
  upsell_packages_allow_multi INTEGER NOT NULL DEFAULT 0,
  wm_enabled INTEGER NOT NULL DEFAULT 0,
  wm_type INTEGER NOT NULL,
  wm_layout INTEGER NOT NULL,
  wm_grid_index INTEGER NOT NULL DEFAULT 4,
  wm_opacity INTEGER NOT NULL DEFAULT 30,
  wm_text TEXT,
  wm_text_color INTEGER NOT NULL,
  wm_image_file TEXT
);
CREATE TABLE IF NOT EXISTS pp_global_default_upsell_package (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pick_preset_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  photo_count INTEGER NOT NULL DEFAULT 0,
  services_json TEXT,
  price_cents INTEGER NOT NULL DEFAULT 0,
  strike_price_cents INTEGER,
  is_recommended INTEGER NOT NULL DEFAULT 0,
  is_required INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (pick_preset_id) REFERENCES pp_pick_presets (id) ON DELETE CASCADE
);
)sql");
}

void createPpProjectUpsellPackageTable(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS pp_project_upsell_package (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  photo_count INTEGER NOT NULL DEFAULT 0,
  services_json TEXT,
  price_cents INTEGER NOT NULL DEFAULT 0,
  strike_price_cents INTEGER,
  is_recommended INTEGER NOT NULL DEFAULT 0,
  is_required INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (project_id) REFERENCES pp_projects (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_pp_project_upsell_pkg_project ON pp_project_upsell_package (project_id);
)sql");
}

void createPpUpsellTemplateTables(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS pp_upsell_template_category (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS pp_upsell_template (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  category_id INTEGER,
  name TEXT NOT NULL,
  photo_count INTEGER NOT NULL DEFAULT 0,
  services_json TEXT,
  price_cents INTEGER NOT NULL DEFAULT 0,
  strike_price_cents INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  FOREIGN KEY (category_id) REFERENCES pp_upsell_template_category (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_pp_upsell_tpl_category ON pp_upsell_template (category_id);
)sql");
}

}  // namespace DatabaseSchema
