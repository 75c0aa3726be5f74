#include "data/expected_schema.h"

#include <QRegularExpression>

#include <set>

#include "data/sqlite_database.h"

namespace test_schema {

// A row holds the table name, column count, columns, foreign keys, indexes and table constraints.
// In the columns text a run is a comma list of names followed by the one declaration they share,
// and runs are joined by a semicolon and a blank: "width, height, file_size INTEGER" stands for
// three columns. Table order is compared, so a name may join a run only if its column stands next
// to the others in the table.
const std::vector<ExpectedTable>& expectedTables() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. Foreign keys are written as column>table.column and the ON DELETE action; indexes as
  // name(columns), with "unique " before and the WHERE clause after where these apply; constraints
  // as UNIQUE(...) or PK(...). Index texts are compared with what readShape prints, so no blank
  // may follow a comma in their column lists.
  static const std::vector<ExpectedTable> tables = {
    {"fc_projects", 12,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; description TEXT; path TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; image_count, person_count, cluster_count, is_clustered INTEGER DEFAULT 0; is_file_name_auto_named, is_scene_split INTEGER NOT NULL DEFAULT 0",
     {},
     {},
     {}},
    {"fc_images", 8,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path TEXT NOT NULL; width, height, file_size INTEGER; created_at INTEGER NOT NULL; is_deleted INTEGER DEFAULT 0",
     {"project_id>fc_projects.id CASCADE"},
     {"idx_fc_images_project_id(project_id)", "idx_fc_images_is_deleted(is_deleted)"},
     {}},
    {"fc_clusters", 10,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; name TEXT; image_count INTEGER DEFAULT 0; representative_face_id INTEGER; is_isolated INTEGER DEFAULT 0; target_person_id INTEGER; named_cover_image_path TEXT; created_at, updated_at INTEGER NOT NULL",
     {"project_id>fc_projects.id CASCADE", "representative_face_id>fc_faces.id SET NULL", "target_person_id>fc_target_persons.id SET NULL"},
     {"idx_fc_clusters_project_id(project_id)"},
     {}},
    {"fc_faces", 19,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; image_id INTEGER NOT NULL; cluster_id INTEGER; x, y, width, height REAL NOT NULL; confidence REAL; feature BLOB NOT NULL; left_eye_x, left_eye_y, right_eye_x, right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y REAL",
     {"image_id>fc_images.id CASCADE", "cluster_id>fc_clusters.id SET NULL"},
     {"idx_fc_faces_image_id(image_id)", "idx_fc_faces_cluster_id(cluster_id)"},
     {}},
    {"fc_scene_clusters", 6,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; name TEXT NOT NULL; sort_order INTEGER NOT NULL DEFAULT 0; created_at, updated_at INTEGER NOT NULL",
     {"project_id>fc_projects.id CASCADE"},
     {"idx_fc_scene_clusters_project_id(project_id)"},
     {}},
    {"fc_image_scenes", 2,
     "image_id, scene_cluster_id INTEGER NOT NULL",
     {"image_id>fc_images.id CASCADE", "scene_cluster_id>fc_scene_clusters.id CASCADE"},
     {},
     {"PK(image_id,scene_cluster_id)"}},
    {"fc_target_person_images", 7,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path TEXT NOT NULL; width, height, file_size INTEGER; created_at INTEGER NOT NULL",
     {"project_id>fc_projects.id CASCADE"},
     {"idx_fc_target_person_images_project_id(project_id)"},
     {}},
    {"fc_target_persons", 5,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; name TEXT; created_at, updated_at INTEGER NOT NULL",
     {"project_id>fc_projects.id CASCADE"},
     {"idx_fc_target_persons_project_id(project_id)"},
     {}},
    {"fc_target_person_faces", 20,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; target_person_id, target_person_image_id INTEGER NOT NULL; feature BLOB NOT NULL; x, y, width, height REAL NOT NULL; confidence, left_eye_x, left_eye_y, right_eye_x, right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y REAL; created_at INTEGER NOT NULL",
     {"target_person_id>fc_target_persons.id CASCADE", "target_person_image_id>fc_target_person_images.id CASCADE"},
     {"idx_fc_target_person_faces_target_person_id(target_person_id)", "idx_fc_target_person_faces_target_person_image_id(target_person_image_id)"},
     {"UNIQUE(target_person_id)"}},
    {"ogp_projects", 12,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; description TEXT; path TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; image_count, person_count, cluster_count, is_clustered INTEGER DEFAULT 0; primary_image_id INTEGER; auto_detect_closed_eye INTEGER NOT NULL DEFAULT 1",
     {},
     {},
     {}},
    {"ogp_images", 11,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path TEXT NOT NULL; width, height, file_size INTEGER; created_at INTEGER NOT NULL; is_deleted INTEGER DEFAULT 0; is_reference_asset, star_rating INTEGER NOT NULL DEFAULT 0; source_path TEXT",
     {"project_id>ogp_projects.id CASCADE"},
     {"idx_ogp_images_project_id(project_id)", "idx_ogp_images_is_deleted(is_deleted)"},
     {}},
    {"ogp_clusters", 8,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; name TEXT; image_count INTEGER DEFAULT 0; representative_face_id INTEGER; is_isolated INTEGER DEFAULT 0; created_at, updated_at INTEGER NOT NULL",
     {"project_id>ogp_projects.id CASCADE", "representative_face_id>ogp_faces.id SET NULL"},
     {"idx_ogp_clusters_project_id(project_id)"},
     {}},
    {"ogp_faces", 25,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; image_id INTEGER NOT NULL; cluster_id INTEGER; x, y, width, height REAL NOT NULL; confidence REAL; feature BLOB NOT NULL; left_eye_x, left_eye_y, right_eye_x, right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y REAL; landmarks_106_json TEXT; has_closed_eye INTEGER NOT NULL DEFAULT 0; min_eye_open_prob, head_pitch_deg, head_yaw_deg, head_roll_deg REAL",
     {"image_id>ogp_images.id CASCADE", "cluster_id>ogp_clusters.id SET NULL"},
     {"idx_ogp_faces_image_id(image_id)", "idx_ogp_faces_cluster_id(cluster_id)"},
     {}},
    {"ogp_baked_images", 7,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; image_id INTEGER NOT NULL UNIQUE; path TEXT NOT NULL; width, height, file_size INTEGER; baked_at INTEGER NOT NULL",
     {"image_id>ogp_images.id CASCADE"},
     {"idx_ogp_baked_images_image(image_id)"},
     {}},
    {"ogp_baked_faces", 27,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; baked_image_id, image_id INTEGER NOT NULL; original_face_id, cluster_id INTEGER; x, y, width, height REAL NOT NULL; confidence REAL; feature BLOB NOT NULL; left_eye_x, left_eye_y, right_eye_x, right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x, right_mouth_y REAL; landmarks_106_json TEXT; has_closed_eye INTEGER NOT NULL DEFAULT 0; min_eye_open_prob, head_pitch_deg, head_yaw_deg, head_roll_deg REAL",
     {"baked_image_id>ogp_baked_images.id CASCADE", "image_id>ogp_images.id CASCADE", "original_face_id>ogp_faces.id SET NULL", "cluster_id>ogp_clusters.id SET NULL"},
     {"idx_ogp_baked_faces_image(image_id)", "idx_ogp_baked_faces_baked_image(baked_image_id)"},
     {}},
    {"ogp_face_replacements", 17,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; target_face_id INTEGER; source_face_id INTEGER NOT NULL; fusion_mode, replace_eyes_only INTEGER NOT NULL DEFAULT 0; identity_enhance INTEGER NOT NULL DEFAULT 1; expression_weight, eye_retarget_weight, lip_retarget_weight, face_sharpen_amount REAL; replace_range REAL DEFAULT 2.3; expression_controls_json TEXT; blend_seq INTEGER NOT NULL DEFAULT 0; target_baked_face_id, source_baked_face_id INTEGER; updated_at INTEGER NOT NULL",
     {"project_id>ogp_projects.id CASCADE", "target_face_id>ogp_faces.id CASCADE", "source_face_id>ogp_faces.id CASCADE", "target_baked_face_id>ogp_baked_faces.id CASCADE", "source_baked_face_id>ogp_baked_faces.id SET NULL"},
     {"idx_ogp_face_repl_project(project_id)", "unique idx_ogp_repl_target_face(target_face_id) WHERE target_face_id IS NOT NULL", "unique idx_ogp_repl_target_baked(target_baked_face_id) WHERE target_baked_face_id IS NOT NULL"},
     {}},
    {"ogp_ai_inpaint_edits", 21,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id, image_id, blend_seq INTEGER NOT NULL; selection_left, selection_top, selection_width, selection_height, crop_left, crop_top, crop_width, crop_height REAL NOT NULL; upload_scale REAL NOT NULL DEFAULT 1.0; upload_patch_width, upload_patch_height, api_output_width, api_output_height INTEGER NOT NULL DEFAULT 0; prompt TEXT NOT NULL; reference_path TEXT; patch_relpath TEXT NOT NULL; updated_at INTEGER NOT NULL",
     {"project_id>ogp_projects.id CASCADE", "image_id>ogp_images.id CASCADE"},
     {"idx_ogp_ai_inpaint_image(image_id,blend_seq)", "idx_ogp_ai_inpaint_project(project_id)"},
     {}},
    {"gpr_projects", 9,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; description TEXT; path TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; id_photo_count, group_face_count INTEGER NOT NULL DEFAULT 0; gpr_adjacent_gap_ui INTEGER NOT NULL DEFAULT 25",
     {},
     {},
     {}},
    {"gpr_group_image", 6,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL UNIQUE; stored_path TEXT NOT NULL; width, height INTEGER; created_at INTEGER NOT NULL",
     {"project_id>gpr_projects.id CASCADE"},
     {"idx_gpr_group_image_project(project_id)"},
     {}},
    {"gpr_id_image", 12,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; display_name, stored_path TEXT NOT NULL; width, height INTEGER; feature BLOB NOT NULL; created_at INTEGER NOT NULL; avatar_x, avatar_y, avatar_w, avatar_h REAL",
     {"project_id>gpr_projects.id CASCADE"},
     {"idx_gpr_id_image_project(project_id)"},
     {}},
    {"gpr_group_face", 15,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; x, y, width, height REAL NOT NULL; confidence REAL; feature BLOB NOT NULL; landmark_blob BLOB; grid_row, grid_col INTEGER; matched_name TEXT; match_score REAL; id_image_id INTEGER; updated_at INTEGER NOT NULL",
     {"project_id>gpr_projects.id CASCADE", "id_image_id>gpr_id_image.id SET NULL"},
     {"idx_gpr_group_face_project(project_id)"},
     {}},
    {"gpr_group_face_recycle", 16,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; x, y, width, height REAL NOT NULL; confidence REAL; feature BLOB NOT NULL; landmark_blob BLOB; grid_row, grid_col INTEGER; matched_name TEXT; match_score REAL; id_image_id INTEGER; updated_at, deleted_at INTEGER NOT NULL",
     {"project_id>gpr_projects.id CASCADE", "id_image_id>gpr_id_image.id SET NULL"},
     {"idx_gpr_group_face_recycle_project(project_id)"},
     {}},
    {"pr_projects", 10,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name, path TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; image_count INTEGER DEFAULT 0; current_selected_index, current_selected_image_id, current_panel, realtime_color_adjust INTEGER NOT NULL DEFAULT 0",
     {},
     {},
     {}},
    {"pr_images", 6,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path TEXT NOT NULL; file_size INTEGER; created_at INTEGER NOT NULL; shoot_time_ms INTEGER",
     {"project_id>pr_projects.id CASCADE"},
     {"idx_pr_images_project_id(project_id)"},
     {}},
    {"pr_presets", 182,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; flaw_removal_degree, flaw_removal_body_degree, retouch_degree, retouch_body_degree, neutral_gray_skin_degree, skin_whitening_degree, skin_brightness_degree, skin_clarity_degree, skin_tone_unify_body_degree, skin_temperature, skin_tint REAL DEFAULT 0; skin_preset_index INTEGER DEFAULT 0; skin_preset_degree REAL DEFAULT 0.6; face_slimming_degree, cheekbone_left, cheekbone_right REAL DEFAULT 0; cheekbone_linked INTEGER DEFAULT 1; jawline_left, jawline_right REAL DEFAULT 0; jawline_linked INTEGER DEFAULT 1; face_width_adjust, face_short_adjust, small_face_adjust, philtrum_adjust, middle_face_adjust, lower_face_adjust, chin_length_adjust, pointed_chin_left, pointed_chin_right REAL DEFAULT 0; pointed_chin_linked INTEGER DEFAULT 1; chin_tuck_adjust, brow_thickness_left, brow_thickness_right REAL DEFAULT 0; brow_thickness_linked INTEGER DEFAULT 1; brow_distance_left, brow_distance_right REAL DEFAULT 0; brow_distance_linked INTEGER DEFAULT 1; brow_tilt_left, brow_tilt_right REAL DEFAULT 0; brow_tilt_linked INTEGER DEFAULT 1; brow_shape_left, brow_shape_right REAL DEFAULT 0; brow_shape_linked INTEGER DEFAULT 1; brow_position_left, brow_position_right REAL DEFAULT 0; brow_position_linked INTEGER DEFAULT 1; eye_size_left, eye_size_right REAL DEFAULT 0; eye_size_linked INTEGER DEFAULT 1; eye_distance_left, eye_distance_right REAL DEFAULT 0; eye_distance_linked INTEGER DEFAULT 1; eye_tilt_left, eye_tilt_right REAL DEFAULT 0; eye_tilt_linked INTEGER DEFAULT 1; eye_position_left, eye_position_right REAL DEFAULT 0; eye_position_linked INTEGER DEFAULT 1; nose_size_adjust, nose_height_adjust, nose_lr_adjust, nose_bridge_adjust, nose_ala_adjust, nose_tip_adjust, mouth_size_adjust, mouth_width_adjust, mouth_ud_adjust, mouth_lr_adjust, mouth_tilt_adjust, teeth_whitening_degree, eye_brightening_degree, ai_body_reshaping, head_shrink_adjust, neck_length_adjust, neck_slimming, arm_slimming, waist_slimming, waist_length_adjust, upper_body_length_adjust, leg_lengthening, long_legs, leg_slimming, hair_crown_adjust, hair_volume_left, hair_volume_right REAL DEFAULT 0; hair_volume_linked INTEGER DEFAULT 1; hairline_adjust, global_temperature, global_tint, exposure, contrast, color_brightness, highlights, shadows, whites, blacks, clarity, dehaze, vibrance, color_saturation, curve_highlights, curve_lights, curve_darks, curve_shadows REAL DEFAULT 0; curve_shadow_split REAL DEFAULT 0.25; curve_midtone_split REAL DEFAULT 0.5; curve_highlight_split REAL DEFAULT 0.75; curve_rgb_points, curve_luma_points, curve_red_points, curve_green_points, curve_blue_points TEXT DEFAULT '0,0,1,1'; hsl_red_hue, hsl_red_sat, hsl_red_lum, hsl_orange_hue, hsl_orange_sat, hsl_orange_lum, hsl_yellow_hue, hsl_yellow_sat, hsl_yellow_lum, hsl_green_hue, hsl_green_sat, hsl_green_lum, hsl_aqua_hue, hsl_aqua_sat, hsl_aqua_lum, hsl_blue_hue, hsl_blue_sat, hsl_blue_lum, hsl_purple_hue, hsl_purple_sat, hsl_purple_lum, hsl_magenta_hue, hsl_magenta_sat, hsl_magenta_lum, cg_shadow_hue, cg_shadow_sat, cg_shadow_lum, cg_midtone_hue, cg_midtone_sat, cg_midtone_lum, cg_highlight_hue, cg_highlight_sat, cg_highlight_lum, cg_global_hue, cg_global_sat, cg_global_lum REAL DEFAULT 0; cg_blending REAL DEFAULT 0.5; cg_balance, ce_hue_center REAL DEFAULT 0; ce_hue_range REAL DEFAULT 30; ce_smoothness REAL DEFAULT 0.5; ce_hue_shift, ce_sat_shift, ce_lum_shift, sharpen_amount REAL DEFAULT 0; sharpen_radius REAL DEFAULT 1.0; sharpen_detail REAL DEFAULT 0.25; noise_reduction REAL DEFAULT 0; nr_detail REAL DEFAULT 0.5; nr_contrast, color_noise_reduction REAL DEFAULT 0; cnr_detail, cnr_smoothness REAL DEFAULT 0.5; grain_amount, lens_distortion REAL DEFAULT 0; lens_constrain_crop INTEGER DEFAULT 1; lens_vignette REAL DEFAULT 0; lens_vignette_midpoint REAL DEFAULT 0.5; lens_defringe_purple, lens_defringe_green, calib_shadow_tint, calib_red_hue, calib_red_sat, calib_green_hue, calib_green_sat, calib_blue_hue, calib_blue_sat REAL DEFAULT 0; created_at INTEGER NOT NULL",
     {},
     {},
     {}},
    {"pp_settings", 7,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; pick_mode INTEGER DEFAULT 1; status_remark INTEGER DEFAULT 0; status_tags INTEGER DEFAULT 1; tags TEXT; random_order, is_pass_mode INTEGER DEFAULT 0",
     {},
     {},
     {}},
    {"pp_projects", 17,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name, path TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; image_count, selected_count INTEGER DEFAULT 0; preset_id INTEGER; pick_phase INTEGER NOT NULL DEFAULT 0; remote_pick_token TEXT; remote_pick_thumb_max_edge INTEGER NOT NULL DEFAULT 1280; remote_pick_token_validity INTEGER NOT NULL DEFAULT 4; remote_pick_token_expires_at INTEGER; remote_delivery_token TEXT; remote_delivery_token_expires_at INTEGER; remote_delivery_token_validity INTEGER NOT NULL DEFAULT 4; remote_delivery_root_path TEXT",
     {},
     {},
     {}},
    {"pp_project_settings", 25,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; pick_mode INTEGER DEFAULT 1; status_remark INTEGER DEFAULT 0; status_tags INTEGER DEFAULT 1; tags TEXT; random_order, is_pass_mode INTEGER DEFAULT 0; recommend_pin_first INTEGER NOT NULL DEFAULT 0; base_selectable_count INTEGER; upsell_enabled, upsell_per_photo_extra, upsell_packages_allow_multi, pick_list_layout INTEGER NOT NULL DEFAULT 0; pick_thumb_fit INTEGER NOT NULL DEFAULT 1; pick_show_photo_info, wm_enabled, wm_type, wm_layout INTEGER NOT NULL DEFAULT 0; wm_grid_index INTEGER NOT NULL DEFAULT 4; wm_opacity INTEGER NOT NULL DEFAULT 30; wm_text TEXT; wm_text_color INTEGER NOT NULL DEFAULT 4294967295; wm_image_file, selected_upsell_package_ids TEXT",
     {"project_id>pp_projects.id CASCADE"},
     {"idx_pp_project_settings_project_id(project_id)"},
     {}},
    {"pp_images", 15,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path, name TEXT NOT NULL; width, height, status, stars, flag INTEGER DEFAULT 0; recommended INTEGER NOT NULL DEFAULT 0; tags, remark TEXT; order_num INTEGER DEFAULT 0; retouched_path TEXT; created_at INTEGER NOT NULL",
     {"project_id>pp_projects.id CASCADE"},
     {"idx_pp_images_project_id(project_id)"},
     {}},
    {"pp_pick_presets", 22,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; is_default INTEGER NOT NULL DEFAULT 0; pick_mode INTEGER NOT NULL DEFAULT 1; status_remark, status_tags INTEGER NOT NULL DEFAULT 0; tags TEXT; random_order, is_pass_mode, recommend_pin_first INTEGER NOT NULL DEFAULT 0; base_selectable_count INTEGER; upsell_enabled, upsell_per_photo_extra, upsell_packages_allow_multi, wm_enabled INTEGER NOT NULL DEFAULT 0; wm_type, wm_layout INTEGER NOT NULL; wm_grid_index INTEGER NOT NULL DEFAULT 4; wm_opacity INTEGER NOT NULL DEFAULT 30; wm_text TEXT; wm_text_color INTEGER NOT NULL; wm_image_file TEXT",
     {},
     {},
     {}},
    {"pp_global_default_upsell_package", 10,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; pick_preset_id INTEGER NOT NULL; name TEXT NOT NULL; photo_count INTEGER NOT NULL DEFAULT 0; services_json TEXT; price_cents INTEGER NOT NULL DEFAULT 0; strike_price_cents INTEGER; is_recommended, is_required, sort_order INTEGER NOT NULL DEFAULT 0",
     {"pick_preset_id>pp_pick_presets.id CASCADE"},
     {},
     {}},
    {"pp_project_upsell_package", 10,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; name TEXT NOT NULL; photo_count INTEGER NOT NULL DEFAULT 0; services_json TEXT; price_cents INTEGER NOT NULL DEFAULT 0; strike_price_cents INTEGER; is_recommended, is_required, sort_order INTEGER NOT NULL DEFAULT 0",
     {"project_id>pp_projects.id CASCADE"},
     {"idx_pp_project_upsell_pkg_project(project_id)"},
     {}},
    {"pp_upsell_template_category", 3,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; sort_order INTEGER NOT NULL DEFAULT 0",
     {},
     {},
     {}},
    {"pp_upsell_template", 9,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; category_id INTEGER; name TEXT NOT NULL; photo_count INTEGER NOT NULL DEFAULT 0; services_json TEXT; price_cents INTEGER NOT NULL DEFAULT 0; strike_price_cents INTEGER; created_at, updated_at INTEGER NOT NULL",
     {"category_id>pp_upsell_template_category.id SET NULL"},
     {"idx_pp_upsell_tpl_category(category_id)"},
     {}},
    {"sp_projects", 12,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name TEXT NOT NULL; description TEXT; path, settings_json TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; total_photo_count, normal_photo_count, pick_session_state INTEGER NOT NULL DEFAULT 0; pick_started_at, pick_completed_at INTEGER",
     {},
     {},
     {}},
    {"sp_images", 20,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path TEXT NOT NULL; width, height, file_size INTEGER; created_at INTEGER NOT NULL; is_deleted, m_closed_eye, m_blur, m_overexposure, m_underexposure, m_duplicate, ai_closed_eye, ai_blur, ai_overexposure, ai_underexposure, ai_duplicate, analysis_state INTEGER NOT NULL DEFAULT 0; analysis_error TEXT NOT NULL DEFAULT ''",
     {"project_id>sp_projects.id CASCADE"},
     {"idx_sp_images_project(project_id)", "idx_sp_images_deleted(is_deleted)"},
     {}},
    {"ip_projects", 8,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name, path TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; image_count INTEGER DEFAULT 0; current_selected_image_id INTEGER NOT NULL DEFAULT 0; brush_ratio REAL NOT NULL DEFAULT 0.15",
     {},
     {},
     {}},
    {"ip_images", 5,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path TEXT NOT NULL; file_size INTEGER; created_at INTEGER NOT NULL",
     {"project_id>ip_projects.id CASCADE"},
     {"idx_ip_images_project_id(project_id)"},
     {}},
    {"pm_projects", 7,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; name, path TEXT NOT NULL; created_at, updated_at INTEGER NOT NULL; image_count INTEGER DEFAULT 0; current_selected_image_id INTEGER NOT NULL DEFAULT 0",
     {},
     {},
     {}},
    {"pm_images", 14,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; project_id INTEGER NOT NULL; path TEXT NOT NULL; file_size INTEGER; created_at INTEGER NOT NULL; background_index INTEGER NOT NULL DEFAULT 0; edge_adjust, subject_offset_x, subject_offset_y REAL NOT NULL DEFAULT 0; subject_scale REAL NOT NULL DEFAULT 1.0; has_preview INTEGER NOT NULL DEFAULT 0; preview_edge_adjust REAL NOT NULL DEFAULT 0; id_photo_crop_enabled INTEGER NOT NULL DEFAULT 0; id_photo_spec_id TEXT NOT NULL DEFAULT ''",
     {"project_id>pm_projects.id CASCADE"},
     {"idx_pm_images_project_id(project_id)"},
     {}},
    {"tracking_events", 5,
     "id INTEGER PRIMARY KEY AUTOINCREMENT; event_id TEXT NOT NULL UNIQUE; payload TEXT NOT NULL; retry_count INTEGER DEFAULT 0; created_at INTEGER NOT NULL",
     {},
     {},
     {}},
  };
  return tables;
}

namespace {

// One column as text: name, type, nn or nothing, default, position in the primary key.
// "image_count INTEGER DEFAULT 0" becomes image_count|INTEGER||0|0 and the usual id becomes
// id|INTEGER|||1. Empty fields keep their bars because expectedShapes later cuts the line at fixed
// bar positions; a name, type or default must therefore not contain a bar itself.
QString columnLine(const QString& name, const QString& type, bool notNull, const QString& defaultValue, int pk) {
  // The call with four texts fills %1 to %4 in one pass, which leaves %5 as the only marker for
  // pk.
  return QStringLiteral("%1|%2|%3|%4|%5").arg(name, type, notNull ? QStringLiteral("nn") : QString(), defaultValue).arg(pk);
}

// "a, b INTEGER NOT NULL DEFAULT 0" -> the columns a and b with that declaration.
void addRun(const QString& run, TableShape& shape, QStringList& uniques) {
  // The lazy first group stops at the first type word, which must be in capitals and follow white
  // space. Group 1 is then the list of names, group 2 the type and group 3 the rest, which is
  // empty for a plain "confidence REAL".
  static const QRegularExpression split(QStringLiteral("^(.*?)\\s+(INTEGER|TEXT|REAL|BLOB)(.*)$"));
  const QRegularExpressionMatch match = split.match(run.trimmed());
  if (!match.hasMatch()) {
    // A run that cannot be read becomes a line that no live column produces, so a typo in the list
    // shows up as a failed comparison with the run's own text in it, instead of a column silently
    // left out.
    shape.columns.append(QStringLiteral("unparsed: ") + run);
    return;
  }
  const QString rest = match.captured(3);
  // Looked up in the part after the type, so a column name cannot set these flags. PRIMARY KEY
  // alone does not set nn: for an INTEGER PRIMARY KEY column SQLite's table_info reports notnull
  // as 0 unless NOT NULL is written too, and both sides then leave the field empty.
  const bool notNull = rest.contains(QStringLiteral("NOT NULL"));
  const bool primary = rest.contains(QStringLiteral("PRIMARY KEY"));
  // The quoted form is tried first, so a text default is taken up to its closing quote, blanks
  // included. The quotes stay in the captured text because table_info reports a default as it was
  // written in the SQL. That also keeps DEFAULT '' (two quotes) apart from no default at all
  // (empty text).
  static const QRegularExpression defaultPattern(QStringLiteral("DEFAULT\\s+('[^']*'|\\S+)"));
  const QRegularExpressionMatch defaultMatch = defaultPattern.match(rest);
  const QString defaultValue = defaultMatch.hasMatch() ? defaultMatch.captured(1) : QString();
  // Only the name part is split, so the commas within '0,0,1,1' do no harm. "is_reference_asset,
  // star_rating INTEGER NOT NULL DEFAULT 0" gives is_reference_asset|INTEGER|nn|0|0 and
  // star_rating|INTEGER|nn|0|0. Key position 1 is right for a key of one column; composite keys
  // get their positions later, from the constraints.
  for (const QString& name : match.captured(1).split(u',')) {
    shape.columns.append(columnLine(name.trimmed(), match.captured(2), notNull, defaultValue, primary ? 1 : 0));
    // UNIQUE in a run means a separate constraint for each name in it; one constraint across
    // several columns belongs in the table's constraints list. event_id of tracking_events ends up
    // as unique(event_id).
    if (rest.contains(QStringLiteral("UNIQUE"))) uniques.append(name.trimmed());
  }
}

// Trims the condition and turns each stretch of white space into one blank, so a condition broken
// over several lines in the stored SQL still equals the one-line text of the list. Letter case is
// kept and counts.
QString normaliseWhere(QString where) { return where.simplified(); }

}  // namespace

// Returns a new map on each call, so a caller may reorder the columns of its copy. The steps for
// one table have an order: the columns are expanded first because a composite key rewrites their
// lines, and others is sorted last, once everything is in it.
std::map<QString, TableShape> expectedShapes() {
  std::map<QString, TableShape> shapes;
  for (const ExpectedTable& table : expectedTables()) {
    TableShape shape;
    QStringList uniques;
    // A default containing a semicolon followed by a blank would be cut in two here.
    for (const QString& run : QString::fromLatin1(table.columns).split(QStringLiteral("; "))) addRun(run, shape, uniques);
    for (const QString& column : uniques) shape.others.append(QStringLiteral("unique(%1)").arg(column));
    // Taken over as written, because readShape prints a live key in the same form:
    // project_id>fc_projects.id CASCADE becomes "fk project_id>fc_projects.id CASCADE" on both
    // sides.
    for (const char* fk : table.foreignKeys) shape.others.append(QStringLiteral("fk ") + QString::fromLatin1(fk));
    for (const char* index : table.indexes) {
      QString text = QString::fromLatin1(index);
      const qsizetype where = text.indexOf(QStringLiteral(" WHERE "));
      // 7 is the length of WHERE with a blank on either side. Only the condition is tidied; the
      // name and column list before it stay as written. One result is "index unique
      // idx_ogp_repl_target_face(target_face_id) WHERE target_face_id IS NOT NULL".
      if (where >= 0) text = text.left(where) + QStringLiteral(" WHERE ") + normaliseWhere(text.mid(where + 7));
      shape.others.append(QStringLiteral("index ") + text);
    }
    for (const char* constraint : table.constraints) {
      const QString text = QString::fromLatin1(constraint);
      // PK(image_id,scene_cluster_id) is cut after its first opening bracket, then loses its last
      // character and any blanks, giving image_id,scene_cluster_id. An entry must therefore end in
      // the closing bracket. Without blanks the list equals the joined names that readShape gets
      // from indexColumns.
      const QString inside = text.section(u'(', 1).chopped(1).remove(u' ');
      if (text.startsWith(QStringLiteral("UNIQUE"))) {
        // Worded like a column's own UNIQUE, because SQLite backs both with an automatic index and
        // index_list does not tell them apart.
        shape.others.append(QStringLiteral("unique(%1)").arg(inside));
      } else {
        // A composite key: its columns carry their position in the key.
        const QStringList keyColumns = inside.split(u',');
        for (QString& line : shape.columns) {
          const QString name = line.section(u'|', 0, 0);
          const qsizetype position = keyColumns.indexOf(name);
          // indexOf gives -1 for columns outside the key, which keep the position from addRun. For
          // the others, fields 0 to 3 stay and the last is replaced; the + 1 is there because
          // table_info counts key positions from 1. scene_cluster_id|INTEGER|nn||0 thus ends as
          // scene_cluster_id|INTEGER|nn||2.
          if (position >= 0) line = line.section(u'|', 0, 3) + u'|' + QString::number(position + 1);
        }
      }
    }
    // A check on the list itself: the count is written by hand beside the names, so a name dropped
    // or doubled while editing a long text, such as the 182 columns of pr_presets, adds a line
    // that matches no live column and makes the comparison fail.
    if (shape.columns.size() != table.columnCount) shape.columns.append(QStringLiteral("column count differs from the table"));
    // SQLite lists keys and indexes in an order of its own, so both sides are sorted before they
    // are compared. columns stays in table order; a test that wants only the set sorts it itself.
    shape.others.sort();
    // emplace keeps the first entry for a name, so a second row for the same table would have no
    // effect.
    shapes.emplace(QString::fromLatin1(table.name), shape);
  }
  return shapes;
}

namespace {

QStringList indexColumns(SqliteConnection& db, const QString& index) {
  SqliteStatement info = db.prepare(QStringLiteral("PRAGMA index_info(%1)").arg(index).toStdString());
  QStringList columns;
  while (info.step()) columns.append(info.text(2));
  return columns;
}

TableShape readShape(SqliteConnection& db, const QString& table) {
  TableShape shape;
  SqliteStatement columns = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table).toStdString());
  while (columns.step()) {
    // Values 1 to 5 of a row are name, type, notnull, default and key position. A column without a
    // default has NULL there, which becomes empty text as in addRun; a default of an empty string
    // arrives as two quotes and stays distinct.
    shape.columns.append(columnLine(columns.text(1), columns.text(2), columns.int64(3) == 1,
                                    columns.isNull(4) ? QString() : columns.text(4), static_cast<int>(columns.int64(5))));
  }
  SqliteStatement keys = db.prepare(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table).toStdString());
  while (keys.step()) {
    // Values 3, 2, 4 and 6 are the column, the parent table, the parent column and the ON DELETE
    // action. The ON UPDATE action, value 5, is not part of the text. A key over several columns
    // would give one line per column.
    shape.others.append(QStringLiteral("fk %1>%2.%3 %4").arg(keys.text(3), keys.text(2), keys.text(4), keys.text(6)));
  }
  SqliteStatement indexes = db.prepare(QStringLiteral("PRAGMA index_list(%1)").arg(table).toStdString());
  std::vector<std::tuple<QString, bool, QString, bool>> found;  // name, unique, origin, partial
  while (indexes.step()) found.emplace_back(indexes.text(1), indexes.int64(2) == 1, indexes.text(3), indexes.int64(4) == 1);
  for (const auto& [name, unique, origin, partial] : found) {
    const QString cols = indexColumns(db, name).join(u',');
    // Origin u is an index SQLite made for a UNIQUE constraint. Its name is generated, so only the
    // columns go into the text.
    if (origin == QStringLiteral("u")) {
      shape.others.append(QStringLiteral("unique(%1)").arg(cols));
    } else if (origin == QStringLiteral("c")) {
      // Origin c comes from CREATE INDEX, and there the name counts as well. Origin pk has no
      // branch: the primary key already shows in the last field of the column lines.
      QString line = QStringLiteral("index %1%2(%3)").arg(unique ? QStringLiteral("unique ") : QString(), name, cols);
      if (partial) {
        SqliteStatement sql = db.prepare("SELECT sql FROM sqlite_master WHERE type='index' AND name=?");
        sql.bind(1, name);
        // The name was listed by index_list for this same file, so there is a row to step to
        // before its text is read.
        sql.step();
        const QString text = sql.text(0);
        line += QStringLiteral(" WHERE ") + normaliseWhere(text.mid(text.indexOf(QStringLiteral(" WHERE ")) + 7));
      }
      shape.others.append(line);
    }
  }
  shape.others.sort();
  return shape;
}

}  // namespace

// Gives a shape for each table in the file, whether expectedTables knows it or not, so a table
// left over from a conversion shows up as an extra entry. sqlite_sequence is skipped because
// SQLite creates it by itself for AUTOINCREMENT columns and the list has no row for it.
std::map<QString, TableShape> readShapes(SqliteConnection& db) {
  std::vector<QString> tables;
  SqliteStatement list = db.prepare(
      "SELECT name FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence' ORDER BY name");
  while (list.step()) tables.push_back(list.text(0));
  std::map<QString, TableShape> shapes;
  for (const QString& table : tables) shapes.emplace(table, readShape(db, table));
  return shapes;
}

}  // namespace test_schema
