#include "data/database_schema_portrait_retouch.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createSkinRetouchTables(SqliteConnection& db) {
  db.execute(R"sql(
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
)sql");
  createPrPresetsTable(db);
}

void createPrPresetsTable(SqliteConnection& db) {
  db.execute(R"sql(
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
)sql");
}

}  // namespace DatabaseSchema
