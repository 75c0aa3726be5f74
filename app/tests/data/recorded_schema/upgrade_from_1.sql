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

CREATE TABLE IF NOT EXISTS ogp_face_replacements (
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

CREATE INDEX IF NOT EXISTS idx_ogp_face_repl_project ON ogp_face_replacements (project_id);

CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_face ON ogp_face_replacements (target_face_id)
  WHERE target_face_id IS NOT NULL;

CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_baked ON ogp_face_replacements (target_baked_face_id)
  WHERE target_baked_face_id IS NOT NULL;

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

CREATE TABLE IF NOT EXISTS ogp_face_replacements (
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

CREATE INDEX IF NOT EXISTS idx_ogp_face_repl_project ON ogp_face_replacements (project_id);

CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_face ON ogp_face_replacements (target_face_id)
  WHERE target_face_id IS NOT NULL;

CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_baked ON ogp_face_replacements (target_baked_face_id)
  WHERE target_baked_face_id IS NOT NULL;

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

CREATE TABLE IF NOT EXISTS tracking_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  event_id TEXT NOT NULL UNIQUE,
  payload TEXT NOT NULL,
  retry_count INTEGER DEFAULT 0,
  created_at INTEGER NOT NULL
);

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

CREATE TABLE IF NOT EXISTS ogp_face_replacements_v47 (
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

CREATE TABLE IF NOT EXISTS ogp_face_replacements (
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

CREATE INDEX IF NOT EXISTS idx_ogp_face_repl_project ON ogp_face_replacements (project_id);

CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_face ON ogp_face_replacements (target_face_id)
  WHERE target_face_id IS NOT NULL;

CREATE UNIQUE INDEX IF NOT EXISTS idx_ogp_repl_target_baked ON ogp_face_replacements (target_baked_face_id)
  WHERE target_baked_face_id IS NOT NULL;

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
