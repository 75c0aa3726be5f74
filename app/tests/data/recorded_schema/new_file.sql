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

CREATE TABLE pr_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  path TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  image_count INTEGER DEFAULT 0,
  current_selected_index INTEGER NOT NULL DEFAULT 0,
  current_selected_image_id INTEGER NOT NULL DEFAULT 0,
  current_panel INTEGER NOT NULL DEFAULT 0,
  realtime_color_adjust INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pr_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  path TEXT NOT NULL,
  file_size INTEGER,
  created_at INTEGER NOT NULL,
  shoot_time_ms INTEGER,
  FOREIGN KEY (project_id) REFERENCES pr_projects (id) ON DELETE CASCADE
);

CREATE INDEX idx_pr_images_project_id ON pr_images (project_id);

CREATE TABLE IF NOT EXISTS pr_presets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  flaw_removal_degree REAL DEFAULT 0, flaw_removal_body_degree REAL DEFAULT 0, retouch_degree REAL DEFAULT 0,
  retouch_body_degree REAL DEFAULT 0, neutral_gray_skin_degree REAL DEFAULT 0,
  skin_whitening_degree REAL DEFAULT 0, skin_brightness_degree REAL DEFAULT 0, skin_clarity_degree REAL DEFAULT 0,
  skin_tone_unify_body_degree REAL DEFAULT 0, skin_temperature REAL DEFAULT 0, skin_tint REAL DEFAULT 0,
  skin_preset_index INTEGER DEFAULT 0,
  skin_preset_degree REAL DEFAULT 0.6,
  face_slimming_degree REAL DEFAULT 0, cheekbone_left REAL DEFAULT 0, cheekbone_right REAL DEFAULT 0,
  cheekbone_linked INTEGER DEFAULT 1,
  jawline_left REAL DEFAULT 0, jawline_right REAL DEFAULT 0,
  jawline_linked INTEGER DEFAULT 1,
  face_width_adjust REAL DEFAULT 0, face_short_adjust REAL DEFAULT 0, small_face_adjust REAL DEFAULT 0,
  philtrum_adjust REAL DEFAULT 0, middle_face_adjust REAL DEFAULT 0, lower_face_adjust REAL DEFAULT 0,
  chin_length_adjust REAL DEFAULT 0, pointed_chin_left REAL DEFAULT 0, pointed_chin_right REAL DEFAULT 0,
  pointed_chin_linked INTEGER DEFAULT 1,
  chin_tuck_adjust REAL DEFAULT 0, brow_thickness_left REAL DEFAULT 0, brow_thickness_right REAL DEFAULT 0,
  brow_thickness_linked INTEGER DEFAULT 1,
  brow_distance_left REAL DEFAULT 0, brow_distance_right REAL DEFAULT 0,
  brow_distance_linked INTEGER DEFAULT 1,
  brow_tilt_left REAL DEFAULT 0, brow_tilt_right REAL DEFAULT 0,
  brow_tilt_linked INTEGER DEFAULT 1,
  brow_shape_left REAL DEFAULT 0, brow_shape_right REAL DEFAULT 0,
  brow_shape_linked INTEGER DEFAULT 1,
  brow_position_left REAL DEFAULT 0, brow_position_right REAL DEFAULT 0,
  brow_position_linked INTEGER DEFAULT 1,
  eye_size_left REAL DEFAULT 0, eye_size_right REAL DEFAULT 0,
  eye_size_linked INTEGER DEFAULT 1,
  eye_distance_left REAL DEFAULT 0, eye_distance_right REAL DEFAULT 0,
  eye_distance_linked INTEGER DEFAULT 1,
  eye_tilt_left REAL DEFAULT 0, eye_tilt_right REAL DEFAULT 0,
  eye_tilt_linked INTEGER DEFAULT 1,
  eye_position_left REAL DEFAULT 0, eye_position_right REAL DEFAULT 0,
  eye_position_linked INTEGER DEFAULT 1,
  nose_size_adjust REAL DEFAULT 0, nose_height_adjust REAL DEFAULT 0, nose_lr_adjust REAL DEFAULT 0,
  nose_bridge_adjust REAL DEFAULT 0, nose_ala_adjust REAL DEFAULT 0, nose_tip_adjust REAL DEFAULT 0,
  mouth_size_adjust REAL DEFAULT 0, mouth_width_adjust REAL DEFAULT 0, mouth_ud_adjust REAL DEFAULT 0,
  mouth_lr_adjust REAL DEFAULT 0, mouth_tilt_adjust REAL DEFAULT 0, teeth_whitening_degree REAL DEFAULT 0,
  eye_brightening_degree REAL DEFAULT 0, ai_body_reshaping REAL DEFAULT 0, head_shrink_adjust REAL DEFAULT 0,
  neck_length_adjust REAL DEFAULT 0, neck_slimming REAL DEFAULT 0, arm_slimming REAL DEFAULT 0,
  waist_slimming REAL DEFAULT 0, waist_length_adjust REAL DEFAULT 0, upper_body_length_adjust REAL DEFAULT 0,
  leg_lengthening REAL DEFAULT 0, long_legs REAL DEFAULT 0, leg_slimming REAL DEFAULT 0,
  hair_crown_adjust REAL DEFAULT 0, hair_volume_left REAL DEFAULT 0, hair_volume_right REAL DEFAULT 0,
  hair_volume_linked INTEGER DEFAULT 1,
  hairline_adjust REAL DEFAULT 0, global_temperature REAL DEFAULT 0, global_tint REAL DEFAULT 0,
  exposure REAL DEFAULT 0, contrast REAL DEFAULT 0, color_brightness REAL DEFAULT 0, highlights REAL DEFAULT 0,
  shadows REAL DEFAULT 0, whites REAL DEFAULT 0, blacks REAL DEFAULT 0, clarity REAL DEFAULT 0,
  dehaze REAL DEFAULT 0, vibrance REAL DEFAULT 0, color_saturation REAL DEFAULT 0,
  curve_highlights REAL DEFAULT 0, curve_lights REAL DEFAULT 0, curve_darks REAL DEFAULT 0,
  curve_shadows REAL DEFAULT 0,
  curve_shadow_split REAL DEFAULT 0.25,
  curve_midtone_split REAL DEFAULT 0.5,
  curve_highlight_split REAL DEFAULT 0.75,
  curve_rgb_points TEXT DEFAULT '0,0,1,1', curve_luma_points TEXT DEFAULT '0,0,1,1',
  curve_red_points TEXT DEFAULT '0,0,1,1', curve_green_points TEXT DEFAULT '0,0,1,1',
  curve_blue_points TEXT DEFAULT '0,0,1,1',
  hsl_red_hue REAL DEFAULT 0, hsl_red_sat REAL DEFAULT 0, hsl_red_lum REAL DEFAULT 0,
  hsl_orange_hue REAL DEFAULT 0, hsl_orange_sat REAL DEFAULT 0, hsl_orange_lum REAL DEFAULT 0,
  hsl_yellow_hue REAL DEFAULT 0, hsl_yellow_sat REAL DEFAULT 0, hsl_yellow_lum REAL DEFAULT 0,
  hsl_green_hue REAL DEFAULT 0, hsl_green_sat REAL DEFAULT 0, hsl_green_lum REAL DEFAULT 0,
  hsl_aqua_hue REAL DEFAULT 0, hsl_aqua_sat REAL DEFAULT 0, hsl_aqua_lum REAL DEFAULT 0,
  hsl_blue_hue REAL DEFAULT 0, hsl_blue_sat REAL DEFAULT 0, hsl_blue_lum REAL DEFAULT 0,
  hsl_purple_hue REAL DEFAULT 0, hsl_purple_sat REAL DEFAULT 0, hsl_purple_lum REAL DEFAULT 0,
  hsl_magenta_hue REAL DEFAULT 0, hsl_magenta_sat REAL DEFAULT 0, hsl_magenta_lum REAL DEFAULT 0,
  cg_shadow_hue REAL DEFAULT 0, cg_shadow_sat REAL DEFAULT 0, cg_shadow_lum REAL DEFAULT 0,
  cg_midtone_hue REAL DEFAULT 0, cg_midtone_sat REAL DEFAULT 0, cg_midtone_lum REAL DEFAULT 0,
  cg_highlight_hue REAL DEFAULT 0, cg_highlight_sat REAL DEFAULT 0, cg_highlight_lum REAL DEFAULT 0,
  cg_global_hue REAL DEFAULT 0, cg_global_sat REAL DEFAULT 0, cg_global_lum REAL DEFAULT 0,
  cg_blending REAL DEFAULT 0.5,
  cg_balance REAL DEFAULT 0, ce_hue_center REAL DEFAULT 0,
  ce_hue_range REAL DEFAULT 30,
  ce_smoothness REAL DEFAULT 0.5,
  ce_hue_shift REAL DEFAULT 0, ce_sat_shift REAL DEFAULT 0, ce_lum_shift REAL DEFAULT 0,
  sharpen_amount REAL DEFAULT 0,
  sharpen_radius REAL DEFAULT 1.0,
  sharpen_detail REAL DEFAULT 0.25,
  noise_reduction REAL DEFAULT 0,
  nr_detail REAL DEFAULT 0.5,
  nr_contrast REAL DEFAULT 0, color_noise_reduction REAL DEFAULT 0,
  cnr_detail REAL DEFAULT 0.5, cnr_smoothness REAL DEFAULT 0.5,
  grain_amount REAL DEFAULT 0, lens_distortion REAL DEFAULT 0,
  lens_constrain_crop INTEGER DEFAULT 1,
  lens_vignette REAL DEFAULT 0,
  lens_vignette_midpoint REAL DEFAULT 0.5,
  lens_defringe_purple REAL DEFAULT 0, lens_defringe_green REAL DEFAULT 0, calib_shadow_tint REAL DEFAULT 0,
  calib_red_hue REAL DEFAULT 0, calib_red_sat REAL DEFAULT 0, calib_green_hue REAL DEFAULT 0,
  calib_green_sat REAL DEFAULT 0, calib_blue_hue REAL DEFAULT 0, calib_blue_sat REAL DEFAULT 0,
  created_at INTEGER NOT NULL
);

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
