/*
 * Limits a retouch record in place and tells whether its curve settings amount to no change. The
 * plain floats go through a table of member pointers with bounds, while the preset index, the
 * hues, the curve splits and the point lists each need a rule of their own and are handled after
 * it. A default-constructed record runs alongside as the source of replacements for NaN. The
 * passes touch different members, so their order is free; only inside the split step does each
 * result feed the next. The identity test walks the same list of point fields as the clamp and
 * changes nothing.
 */
#include "portrait_retouching/params/clamp_retouch_params.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// One row of the range table. The member is named by a pointer to member, so the same row reads
// the value from the caller's record and its replacement from the default record. Both bounds are
// inclusive, and lowest must not exceed highest, or the result is highest whatever the input.
struct RetouchValueRange {
  // The type admits float members only; the preset index, the crop flag and the point lists can't
  // be put in the table by mistake.
  float RetouchParams::*field;
  float lowest;
  float highest;
};

// Every float value with a plain range, in record order.
constexpr auto kRetouchValueRanges = std::to_array<RetouchValueRange>({
      {&RetouchParams::flaw_removal_degree, 0.0f, 1.0f},
      {&RetouchParams::flaw_removal_body_degree, 0.0f, 1.0f},
      {&RetouchParams::retouch_degree, 0.0f, 1.0f},
      {&RetouchParams::retouch_body_degree, 0.0f, 1.0f},
      {&RetouchParams::neutral_gray_skin_degree, 0.0f, 1.0f},
      {&RetouchParams::skin_brightness_degree, 0.0f, 1.0f},
      {&RetouchParams::skin_clarity_degree, 0.0f, 1.0f},
      {&RetouchParams::skin_whitening_degree, 0.0f, 1.0f},
      {&RetouchParams::skin_tone_unify_body_degree, 0.0f, 1.0f},
      {&RetouchParams::skin_temperature, -1.0f, 1.0f},
      {&RetouchParams::skin_tint, -1.0f, 1.0f},
      {&RetouchParams::skin_preset_degree, 0.0f, 1.0f},
      {&RetouchParams::teeth_whitening_degree, 0.0f, 1.0f},
      {&RetouchParams::eye_brightening_degree, 0.0f, 1.0f},
      {&RetouchParams::face_slimming_degree, 0.0f, 1.0f},
      {&RetouchParams::cheekbone_left, -1.0f, 1.0f},
      {&RetouchParams::cheekbone_right, -1.0f, 1.0f},
      {&RetouchParams::jawline_left, -1.0f, 1.0f},
      {&RetouchParams::jawline_right, -1.0f, 1.0f},
      {&RetouchParams::face_width_adjust, -1.0f, 1.0f},
      {&RetouchParams::face_short_adjust, -1.0f, 1.0f},
      {&RetouchParams::small_face_adjust, -1.0f, 1.0f},
      {&RetouchParams::philtrum_adjust, -1.0f, 1.0f},
      {&RetouchParams::middle_face_adjust, -1.0f, 1.0f},
      {&RetouchParams::lower_face_adjust, -1.0f, 1.0f},
      {&RetouchParams::chin_length_adjust, -1.0f, 1.0f},
      {&RetouchParams::pointed_chin_left, -1.0f, 1.0f},
      {&RetouchParams::pointed_chin_right, -1.0f, 1.0f},
      {&RetouchParams::chin_tuck_adjust, -1.0f, 1.0f},
      {&RetouchParams::brow_thickness_left, -1.0f, 1.0f},
      {&RetouchParams::brow_thickness_right, -1.0f, 1.0f},
      {&RetouchParams::brow_distance_left, -1.0f, 1.0f},
      {&RetouchParams::brow_distance_right, -1.0f, 1.0f},
      {&RetouchParams::brow_tilt_left, -1.0f, 1.0f},
      {&RetouchParams::brow_tilt_right, -1.0f, 1.0f},
      {&RetouchParams::brow_shape_left, -1.0f, 1.0f},
      {&RetouchParams::brow_shape_right, -1.0f, 1.0f},
      {&RetouchParams::brow_position_left, -1.0f, 1.0f},
      {&RetouchParams::brow_position_right, -1.0f, 1.0f},
      {&RetouchParams::eye_size_left, -1.0f, 1.0f},
      {&RetouchParams::eye_size_right, -1.0f, 1.0f},
      {&RetouchParams::eye_distance_left, -1.0f, 1.0f},
      {&RetouchParams::eye_distance_right, -1.0f, 1.0f},
      {&RetouchParams::eye_tilt_left, -1.0f, 1.0f},
      {&RetouchParams::eye_tilt_right, -1.0f, 1.0f},
      {&RetouchParams::eye_position_left, -1.0f, 1.0f},
      {&RetouchParams::eye_position_right, -1.0f, 1.0f},
      {&RetouchParams::head_shrink_adjust, -1.0f, 1.0f},
      {&RetouchParams::nose_size_adjust, -1.0f, 1.0f},
      {&RetouchParams::nose_height_adjust, -1.0f, 1.0f},
      {&RetouchParams::nose_lr_adjust, -1.0f, 1.0f},
      {&RetouchParams::nose_bridge_adjust, -1.0f, 1.0f},
      {&RetouchParams::nose_ala_adjust, -1.0f, 1.0f},
      {&RetouchParams::nose_tip_adjust, -1.0f, 1.0f},
      {&RetouchParams::mouth_size_adjust, -1.0f, 1.0f},
      {&RetouchParams::mouth_width_adjust, -1.0f, 1.0f},
      {&RetouchParams::mouth_ud_adjust, -1.0f, 1.0f},
      {&RetouchParams::mouth_lr_adjust, -1.0f, 1.0f},
      {&RetouchParams::mouth_tilt_adjust, -1.0f, 1.0f},
      {&RetouchParams::ai_body_reshaping, 0.0f, 1.0f},
      {&RetouchParams::neck_length_adjust, -1.0f, 1.0f},
      {&RetouchParams::neck_slimming, 0.0f, 1.0f},
      {&RetouchParams::arm_slimming, 0.0f, 1.0f},
      {&RetouchParams::waist_slimming, 0.0f, 1.0f},
      {&RetouchParams::waist_length_adjust, -1.0f, 1.0f},
      {&RetouchParams::upper_body_length_adjust, -1.0f, 1.0f},
      {&RetouchParams::leg_lengthening, 0.0f, 1.0f},
      {&RetouchParams::long_legs, 0.0f, 1.0f},
      {&RetouchParams::leg_slimming, 0.0f, 1.0f},
      {&RetouchParams::hair_crown_adjust, -1.0f, 1.0f},
      {&RetouchParams::hair_volume_left, -1.0f, 1.0f},
      {&RetouchParams::hair_volume_right, -1.0f, 1.0f},
      {&RetouchParams::hairline_adjust, -1.0f, 1.0f},
      {&RetouchParams::global_temperature, -1.0f, 1.0f},
      {&RetouchParams::global_tint, -1.0f, 1.0f},
      {&RetouchParams::exposure, -5.0f, 5.0f},
      {&RetouchParams::contrast, -1.0f, 1.0f},
      {&RetouchParams::color_brightness, -1.0f, 1.0f},
      {&RetouchParams::highlights, -1.0f, 1.0f},
      {&RetouchParams::shadows, -1.0f, 1.0f},
      {&RetouchParams::whites, -1.0f, 1.0f},
      {&RetouchParams::blacks, -1.0f, 1.0f},
      {&RetouchParams::clarity, -1.0f, 1.0f},
      {&RetouchParams::dehaze, -1.0f, 1.0f},
      {&RetouchParams::vibrance, -1.0f, 1.0f},
      {&RetouchParams::color_saturation, -1.0f, 1.0f},
      {&RetouchParams::curve_highlights, -1.0f, 1.0f},
      {&RetouchParams::curve_lights, -1.0f, 1.0f},
      {&RetouchParams::curve_darks, -1.0f, 1.0f},
      {&RetouchParams::curve_shadows, -1.0f, 1.0f},
      {&RetouchParams::hsl_red_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_red_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_red_lum, -1.0f, 1.0f},
      {&RetouchParams::hsl_orange_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_orange_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_orange_lum, -1.0f, 1.0f},
      {&RetouchParams::hsl_yellow_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_yellow_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_yellow_lum, -1.0f, 1.0f},
      {&RetouchParams::hsl_green_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_green_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_green_lum, -1.0f, 1.0f},
      {&RetouchParams::hsl_aqua_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_aqua_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_aqua_lum, -1.0f, 1.0f},
      {&RetouchParams::hsl_blue_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_blue_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_blue_lum, -1.0f, 1.0f},
      {&RetouchParams::hsl_purple_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_purple_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_purple_lum, -1.0f, 1.0f},
      {&RetouchParams::hsl_magenta_hue, -1.0f, 1.0f},
      {&RetouchParams::hsl_magenta_sat, -1.0f, 1.0f},
      {&RetouchParams::hsl_magenta_lum, -1.0f, 1.0f},
      {&RetouchParams::cg_shadow_sat, 0.0f, 1.0f},
      {&RetouchParams::cg_shadow_lum, -1.0f, 1.0f},
      {&RetouchParams::cg_midtone_sat, 0.0f, 1.0f},
      {&RetouchParams::cg_midtone_lum, -1.0f, 1.0f},
      {&RetouchParams::cg_highlight_sat, 0.0f, 1.0f},
      {&RetouchParams::cg_highlight_lum, -1.0f, 1.0f},
      {&RetouchParams::cg_global_sat, 0.0f, 1.0f},
      {&RetouchParams::cg_global_lum, -1.0f, 1.0f},
      {&RetouchParams::color_grading_blend, 0.0f, 1.0f},
      {&RetouchParams::color_grading_balance, -1.0f, 1.0f},
      {&RetouchParams::ce_hue_range, 0.0f, 180.0f},
      {&RetouchParams::ce_smoothness, 0.0f, 1.0f},
      {&RetouchParams::ce_hue_shift, -1.0f, 1.0f},
      {&RetouchParams::ce_sat_shift, -1.0f, 1.0f},
      {&RetouchParams::ce_lum_shift, -1.0f, 1.0f},
      {&RetouchParams::sharpen_amount, 0.0f, 1.0f},
      {&RetouchParams::sharpen_radius, 0.5f, 3.0f},
      {&RetouchParams::sharpen_detail, 0.0f, 1.0f},
      {&RetouchParams::noise_reduction, 0.0f, 1.0f},
      {&RetouchParams::nr_detail, 0.0f, 1.0f},
      {&RetouchParams::nr_contrast, -1.0f, 1.0f},
      {&RetouchParams::color_noise_reduction, 0.0f, 1.0f},
      {&RetouchParams::cnr_detail, 0.0f, 1.0f},
      {&RetouchParams::cnr_smoothness, 0.0f, 1.0f},
      {&RetouchParams::grain_amount, 0.0f, 1.0f},
      {&RetouchParams::lens_distortion, -1.0f, 1.0f},
      {&RetouchParams::lens_vignette, -1.0f, 1.0f},
      {&RetouchParams::lens_vignette_midpoint, 0.01f, 1.0f},
      {&RetouchParams::lens_defringe_purple, 0.0f, 1.0f},
      {&RetouchParams::lens_defringe_green, 0.0f, 1.0f},
      {&RetouchParams::calib_shadow_tint, -1.0f, 1.0f},
      {&RetouchParams::calib_red_hue, -1.0f, 1.0f},
      {&RetouchParams::calib_red_sat, -1.0f, 1.0f},
      {&RetouchParams::calib_green_hue, -1.0f, 1.0f},
      {&RetouchParams::calib_green_sat, -1.0f, 1.0f},
      {&RetouchParams::calib_blue_hue, -1.0f, 1.0f},
      {&RetouchParams::calib_blue_sat, -1.0f, 1.0f},
});

// Angles in degrees, kept out of the range table because they are periodic: a clamp would turn 370
// into 360, while wrapping gives 10. A hue on another scale, such as hsl_red_hue with its -1..1,
// belongs in the table instead.
constexpr std::array kRetouchHueFields = {&RetouchParams::cg_shadow_hue, &RetouchParams::cg_midtone_hue,
                                          &RetouchParams::cg_highlight_hue, &RetouchParams::cg_global_hue,
                                          &RetouchParams::ce_hue_center};

// Both the clamp and the identity test loop over this list. A new point list has to be added here,
// or its coordinates stay unclamped and curves_are_identity ignores it.
constexpr std::array kRetouchPointFields = {&RetouchParams::curve_rgb_points, &RetouchParams::curve_luma_points,
                                            &RetouchParams::curve_red_points, &RetouchParams::curve_green_points,
                                            &RetouchParams::curve_blue_points};

// The least distance between neighbouring splits. It has to fit the upper bounds in
// clamp_curve_splits: 0.45 + 0.05 stays below 0.7, and 0.7 + 0.05 below 0.95, so a computed lower
// bound can't pass its upper one.
constexpr float kCurveSplitGap = 0.05f;
// Zone amounts strictly below this magnitude count as zero; 1e-5 itself doesn't.
constexpr float kCurveZoneTolerance = 1e-5f;

// min/max rather than std::clamp: the split bounds are computed. A NaN takes `fallback` first.
float clamp_retouch_value(float value, float fallback, float lowest, float highest) {
  // Has to come before the bounds: std::max(lowest, NaN) returns lowest, so a NaN in a -1..1 field
  // would end as -1, the far end of the range, instead of the default. The fallback then passes
  // through the same bounds as any other value.
  if (std::isnan(value)) value = fallback;
  // The upper bound is applied last and so wins if the two ever cross. Infinities land on the
  // nearest bound; an exposure of 7 becomes 5.
  return std::min(highest, std::max(lowest, value));
}

// Brings a finite angle into [0, 360) without changing its direction, so 370 and 10 end as the
// same hue.
float wrap_hue_degrees(float hue, float fallback) {
  if (std::isnan(hue)) hue = fallback;
  // fmod keeps the sign of its first argument: 370 gives 10, but -30 stays -30 and -400 gives -40.
  float wrapped = std::fmod(hue, 360.0f);
  // One turn is enough, since the remainder is above -360 here: -30 becomes 330 and -40 becomes
  // 320.
  if (wrapped < 0.0f) wrapped += 360.0f;
  // -1e-6 wraps to 360 - 1e-6, which rounds to 360 in single precision.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

// Moves each coordinate on its own and leaves the number and order of points as they are; sorting
// and dropping near-duplicates is left to curve_knots. Several points may therefore end on the
// same x, as 1.2 and 1.5 both become 1.
void clamp_curve_points(CurvePoints& points) {
  for (CurvePoint& point : points) {
    // The fallback is a plain 0 because a list can have any length, so a point has no counterpart
    // in the default list to borrow from.
    point.x = clamp_retouch_value(point.x, 0.0f, 0.0f, 1.0f);
    point.y = clamp_retouch_value(point.y, 0.0f, 0.0f, 1.0f);
  }
}

// Settles the splits from the lowest up, each lower bound being the split just clamped plus the
// gap. The order of the three statements matters: a bound taken from an unclamped neighbour could
// be NaN or lie above the upper limit. For example, 0.6, 0.3 and 0.2 become 0.45, then 0.5 (0.45 +
// 0.05), then 0.55 (0.5 + 0.05).
void clamp_curve_splits(RetouchParams& params, const RetouchParams& defaults) {
  // The only split with two fixed bounds. Where splits are too close, this one keeps its place and
  // the later ones are pushed up.
  params.curve_shadow_split = clamp_retouch_value(params.curve_shadow_split, defaults.curve_shadow_split, 0.05f, 0.45f);
  // A NaN here becomes the default 0.5, which fits even with the shadow split at its highest,
  // 0.45.
  params.curve_midtone_split = clamp_retouch_value(params.curve_midtone_split, defaults.curve_midtone_split,
                                                   params.curve_shadow_split + kCurveSplitGap, 0.7f);
  // Its lower bound is at most 0.75, reached with the midtone split at 0.7, and that is also the
  // default a NaN takes.
  params.curve_highlight_split = clamp_retouch_value(params.curve_highlight_split, defaults.curve_highlight_split,
                                                     params.curve_midtone_split + kCurveSplitGap, 0.95f);
}

}  // namespace

// Covers the whole record except lens_constrain_crop, a bool with no range to enforce. A field
// added to RetouchParams isn't picked up by itself: it needs a row in the range table or an entry
// in one of the two field lists.
void clamp_retouch_params(RetouchParams& params) {
  // Filled by the member initialisers, so a NaN goes back to the value a new record has, such as
  // 0.5 for color_grading_blend or 30 for ce_hue_range, and not to a general zero.
  const RetouchParams defaults;
  for (const RetouchValueRange& range : kRetouchValueRanges) {
    // The same member pointer is applied to both records. For sharpen_radius, 0 becomes 0.5, the
    // lower bound, while NaN becomes 1, the default.
    params.*range.field = clamp_retouch_value(params.*range.field, defaults.*range.field, range.lowest, range.highest);
  }
  // The signed view decides where huge values go: 4294967295 reads as -1 and ends as 0, no preset,
  // whereas an unsigned comparison would make it 8.
  const auto preset = static_cast<int32_t>(params.skin_preset_index);
  // Clamped while still signed, so the cast back starts from 0..8 and can't wrap; 9 becomes 8.
  params.skin_preset_index = static_cast<uint32_t>(std::min(8, std::max(0, preset)));
  for (const auto field : kRetouchHueFields) params.*field = wrap_hue_degrees(params.*field, defaults.*field);
  // The splits have no rows in the range table because the lower bounds of two of them depend on
  // another field's clamped value.
  clamp_curve_splits(params, defaults);
  for (const auto field : kRetouchPointFields) clamp_curve_points(params.*field);
}

// Reads the record as it is and doesn't clamp first. All nine conditions, four amounts and five
// lists, must hold, and the first that fails ends the test.
bool curves_are_identity(const RetouchParams& params) {
  for (const float amount : {params.curve_highlights, params.curve_lights, params.curve_darks, params.curve_shadows}) {
    // Written as a negated less-than so that a NaN amount fails the test and returns false; a
    // plain >= would let it through.
    if (!(std::fabs(amount) < kCurveZoneTolerance)) return false;
  }
  // A list with fewer than two knots passes as well as the two-point default, so an empty list
  // doesn't stop the result from being true.
  return std::ranges::all_of(kRetouchPointFields,
                             [&](const auto field) { return is_identity_curve(params.*field); });
}

}  // namespace engine
