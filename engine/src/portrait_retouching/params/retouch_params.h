// The engine's retouch values: the 166 positional values the app sends, in wire order. A value-initialised
// record is the default set (the parameters of a session that has rendered nothing yet).
#pragma once

#include <cstddef>
#include <cstdint>

#include "portrait_retouching/params/curve_defaults.h"

namespace engine {

// Plain storage for one set of retouch settings, each with its starting value beside it. Nothing
// here enforces a range: a record can hold whatever was written to it until clamp_retouch_params
// has gone over it in place. The same initialisers serve that clamp as replacements for NaN, so
// changing one also changes what a broken input turns into. Several defaults are not zero, so
// clearing the fields to zero doesn't give the default set. The point lists are vectors, so
// copying a record copies their contents too.
struct RetouchParams {
  // Stage A
  float flaw_removal_degree = 0.0f;
  float flaw_removal_body_degree = 0.0f;
  float retouch_degree = 0.0f;
  float retouch_body_degree = 0.0f;
  float neutral_gray_skin_degree = 0.0f;
  // Skin stage
  float skin_brightness_degree = 0.0f;
  float skin_clarity_degree = 0.0f;
  float skin_whitening_degree = 0.0f;
  float skin_tone_unify_body_degree = 0.0f;
  float skin_temperature = 0.0f;
  float skin_tint = 0.0f;
  uint32_t skin_preset_index = 0;  // 0 none, 1..8 a preset skin colour
  float skin_preset_degree = 0.0f;
  float teeth_whitening_degree = 0.0f;
  float eye_brightening_degree = 0.0f;
  // Warp stage: face
  float face_slimming_degree = 0.0f;
  // Left and right values are separate fields, clamped one by one; nothing keeps a pair equal.
  float cheekbone_left = 0.0f;
  float cheekbone_right = 0.0f;
  float jawline_left = 0.0f;
  float jawline_right = 0.0f;
  float face_width_adjust = 0.0f;
  float face_short_adjust = 0.0f;
  float small_face_adjust = 0.0f;
  float philtrum_adjust = 0.0f;
  float middle_face_adjust = 0.0f;
  float lower_face_adjust = 0.0f;
  float chin_length_adjust = 0.0f;
  float pointed_chin_left = 0.0f;
  float pointed_chin_right = 0.0f;
  float chin_tuck_adjust = 0.0f;
  float brow_thickness_left = 0.0f;
  float brow_thickness_right = 0.0f;
  float brow_distance_left = 0.0f;
  float brow_distance_right = 0.0f;
  float brow_tilt_left = 0.0f;
  float brow_tilt_right = 0.0f;
  float brow_shape_left = 0.0f;
  float brow_shape_right = 0.0f;
  float brow_position_left = 0.0f;
  float brow_position_right = 0.0f;
  float eye_size_left = 0.0f;
  float eye_size_right = 0.0f;
  float eye_distance_left = 0.0f;
  float eye_distance_right = 0.0f;
  float eye_tilt_left = 0.0f;
  float eye_tilt_right = 0.0f;
  float eye_position_left = 0.0f;
  float eye_position_right = 0.0f;
  float head_shrink_adjust = 0.0f;
  float nose_size_adjust = 0.0f;
  float nose_height_adjust = 0.0f;
  float nose_lr_adjust = 0.0f;
  float nose_bridge_adjust = 0.0f;
  float nose_ala_adjust = 0.0f;
  float nose_tip_adjust = 0.0f;
  float mouth_size_adjust = 0.0f;
  float mouth_width_adjust = 0.0f;
  float mouth_ud_adjust = 0.0f;
  float mouth_lr_adjust = 0.0f;
  float mouth_tilt_adjust = 0.0f;
  // Warp stage: body
  float ai_body_reshaping = 0.0f;
  // Ranges are mixed within this group, and the table in the clamp decides, not the place here:
  // -0.5 stays in neck_length_adjust but becomes 0 in neck_slimming.
  float neck_length_adjust = 0.0f;
  float neck_slimming = 0.0f;
  float arm_slimming = 0.0f;
  float waist_slimming = 0.0f;
  float waist_length_adjust = 0.0f;
  float upper_body_length_adjust = 0.0f;
  float leg_lengthening = 0.0f;
  float long_legs = 0.0f;
  float leg_slimming = 0.0f;
  // Warp stage: hair
  float hair_crown_adjust = 0.0f;
  float hair_volume_left = 0.0f;
  float hair_volume_right = 0.0f;
  float hairline_adjust = 0.0f;
  // Grading: light and tone
  float global_temperature = 0.0f;
  float global_tint = 0.0f;
  // The one field clamped to -5..5; its neighbours in this group stop at -1 and 1.
  float exposure = 0.0f;
  float contrast = 0.0f;
  float color_brightness = 0.0f;
  float highlights = 0.0f;
  float shadows = 0.0f;
  float whites = 0.0f;
  float blacks = 0.0f;
  float clarity = 0.0f;
  float dehaze = 0.0f;
  float vibrance = 0.0f;
  float color_saturation = 0.0f;
  // Grading: curves
  float curve_highlights = 0.0f;
  float curve_lights = 0.0f;
  float curve_darks = 0.0f;
  float curve_shadows = 0.0f;
  // The three splits start 0.25 apart, well over the 0.05 the clamp asks for, so it leaves the
  // defaults unchanged. This one is settled first and limits the other two.
  float curve_shadow_split = 0.25f;
  float curve_midtone_split = 0.5f;
  float curve_highlight_split = 0.75f;
  // Starts as two points and not empty. is_identity_curve accepts both forms, but operator==
  // doesn't treat them as equal.
  CurvePoints curve_rgb_points = identity_curve_points();
  CurvePoints curve_luma_points = identity_curve_points();
  CurvePoints curve_red_points = identity_curve_points();
  CurvePoints curve_green_points = identity_curve_points();
  CurvePoints curve_blue_points = identity_curve_points();
  // Grading: HSL
  float hsl_red_hue = 0.0f;
  float hsl_red_sat = 0.0f;
  float hsl_red_lum = 0.0f;
  float hsl_orange_hue = 0.0f;
  float hsl_orange_sat = 0.0f;
  float hsl_orange_lum = 0.0f;
  float hsl_yellow_hue = 0.0f;
  float hsl_yellow_sat = 0.0f;
  float hsl_yellow_lum = 0.0f;
  float hsl_green_hue = 0.0f;
  float hsl_green_sat = 0.0f;
  float hsl_green_lum = 0.0f;
  float hsl_aqua_hue = 0.0f;
  float hsl_aqua_sat = 0.0f;
  float hsl_aqua_lum = 0.0f;
  float hsl_blue_hue = 0.0f;
  float hsl_blue_sat = 0.0f;
  float hsl_blue_lum = 0.0f;
  float hsl_purple_hue = 0.0f;
  float hsl_purple_sat = 0.0f;
  float hsl_purple_lum = 0.0f;
  float hsl_magenta_hue = 0.0f;
  float hsl_magenta_sat = 0.0f;
  float hsl_magenta_lum = 0.0f;
  // Grading: colour wheels
  float cg_shadow_hue = 0.0f;
  float cg_shadow_sat = 0.0f;
  float cg_shadow_lum = 0.0f;
  // An angle like the other wheel hues: the clamp wraps it, so -30 becomes 330. The hsl hue fields
  // above are clamped to -1..1 instead.
  float cg_midtone_hue = 0.0f;
  float cg_midtone_sat = 0.0f;
  float cg_midtone_lum = 0.0f;
  float cg_highlight_hue = 0.0f;
  float cg_highlight_sat = 0.0f;
  float cg_highlight_lum = 0.0f;
  float cg_global_hue = 0.0f;
  float cg_global_sat = 0.0f;
  float cg_global_lum = 0.0f;
  // Starts in the middle of its 0..1 range, so 0 is a setting of its own and not the default.
  float color_grading_blend = 0.5f;
  float color_grading_balance = 0.0f;
  // Grading: colour editor
  float ce_hue_center = 0.0f;
  // Clamped to 0..180 and not wrapped, unlike ce_hue_center: 200 becomes 180.
  float ce_hue_range = 30.0f;
  float ce_smoothness = 0.5f;
  float ce_hue_shift = 0.0f;
  float ce_sat_shift = 0.0f;
  float ce_lum_shift = 0.0f;
  // Detail
  float sharpen_amount = 0.0f;
  // The clamp's lower bound is 0.5, so a radius of 0 doesn't survive it.
  float sharpen_radius = 1.0f;
  float sharpen_detail = 0.25f;
  float noise_reduction = 0.0f;
  float nr_detail = 0.5f;
  float nr_contrast = 0.0f;
  float color_noise_reduction = 0.0f;
  float cnr_detail = 0.5f;
  float cnr_smoothness = 0.5f;
  float grain_amount = 0.0f;
  // Lens
  float lens_distortion = 0.0f;
  // The only bool, and the only member the clamp leaves alone. It starts as true.
  bool lens_constrain_crop = true;
  float lens_vignette = 0.0f;
  // Kept at 0.01 or more by the clamp, so it is above zero afterwards.
  float lens_vignette_midpoint = 0.5f;
  float lens_defringe_purple = 0.0f;
  float lens_defringe_green = 0.0f;
  // Calibration
  float calib_shadow_tint = 0.0f;
  float calib_red_hue = 0.0f;
  float calib_red_sat = 0.0f;
  float calib_green_hue = 0.0f;
  float calib_green_sat = 0.0f;
  float calib_blue_hue = 0.0f;
  float calib_blue_sat = 0.0f;

  // Compares floats exactly and point lists element by element. A record holding a NaN is unequal
  // even to itself, so compare after clamping.
  bool operator==(const RetouchParams&) const = default;
};

// One for each member above, with a whole point list, the index and the bool each counting as one.
// The number is written by hand and has to change with the struct.
inline constexpr std::size_t kRetouchParamCount = 166;

}  // namespace engine
