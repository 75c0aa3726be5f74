/*
 * Turns the bridge's argument records into the engine's own requests and passes them to the
 * preview and export services, whose results and errors go back unchanged. Both jobs convert the
 * slider values through retouch_params_from_wire, which lays the engine's fields and the wire's
 * fields out as two flat lists and assigns them pair by pair. Position alone links a value to its
 * field, so the two lists must keep the same order. Nothing is clamped to a slider's range here.
 */
#include "portrait_retouching/orchestration/retouch_bridge_functions.h"

#include <type_traits>

#include "bridge/field_refs.h"

#include "portrait_retouching/orchestration/executor.h"
#include "portrait_retouching/orchestration/service.h"

namespace engine {
namespace {

// The engine's fields in the order of the wire's value run, so that the two line up one by one; a flat list
// like the run's own (bridge/field_refs.h).
auto retouch_params_in_wire_order(RetouchParams& p) {
  // Yields references into p, so assigning through the list fills p itself, which must outlive it.
  // A new field has to go in at the same position here and in the wire's run, with
  // kRetouchParamCount raised to match. The checks on count and type do not notice two neighbours
  // of the same type changing places: with exposure and contrast swapped here, the code would
  // still compile and each slider would drive the other's value.
  return bridge::field_refs(
      p.flaw_removal_degree, p.flaw_removal_body_degree, p.retouch_degree, p.retouch_body_degree,
      p.neutral_gray_skin_degree, p.skin_brightness_degree, p.skin_clarity_degree, p.skin_whitening_degree,
      p.skin_tone_unify_body_degree, p.skin_temperature, p.skin_tint, p.skin_preset_index, p.skin_preset_degree,
      p.teeth_whitening_degree, p.eye_brightening_degree, p.face_slimming_degree, p.cheekbone_left, p.cheekbone_right,
      p.jawline_left, p.jawline_right, p.face_width_adjust, p.face_short_adjust, p.small_face_adjust, p.philtrum_adjust,
      p.middle_face_adjust, p.lower_face_adjust, p.chin_length_adjust, p.pointed_chin_left, p.pointed_chin_right,
      p.chin_tuck_adjust, p.brow_thickness_left, p.brow_thickness_right, p.brow_distance_left, p.brow_distance_right,
      p.brow_tilt_left, p.brow_tilt_right, p.brow_shape_left, p.brow_shape_right, p.brow_position_left,
      p.brow_position_right, p.eye_size_left, p.eye_size_right, p.eye_distance_left, p.eye_distance_right,
      p.eye_tilt_left, p.eye_tilt_right, p.eye_position_left, p.eye_position_right, p.head_shrink_adjust,
      p.nose_size_adjust, p.nose_height_adjust, p.nose_lr_adjust, p.nose_bridge_adjust, p.nose_ala_adjust,
      p.nose_tip_adjust, p.mouth_size_adjust, p.mouth_width_adjust, p.mouth_ud_adjust, p.mouth_lr_adjust,
      p.mouth_tilt_adjust, p.ai_body_reshaping, p.neck_length_adjust, p.neck_slimming, p.arm_slimming, p.waist_slimming,
      p.waist_length_adjust, p.upper_body_length_adjust, p.leg_lengthening, p.long_legs, p.leg_slimming,
      p.hair_crown_adjust, p.hair_volume_left, p.hair_volume_right, p.hairline_adjust, p.global_temperature,
      p.global_tint, p.exposure, p.contrast, p.color_brightness, p.highlights, p.shadows, p.whites, p.blacks, p.clarity,
      p.dehaze, p.vibrance, p.color_saturation, p.curve_highlights, p.curve_lights, p.curve_darks, p.curve_shadows,
      p.curve_shadow_split, p.curve_midtone_split, p.curve_highlight_split, p.curve_rgb_points, p.curve_luma_points,
      p.curve_red_points, p.curve_green_points, p.curve_blue_points, p.hsl_red_hue, p.hsl_red_sat, p.hsl_red_lum,
      p.hsl_orange_hue, p.hsl_orange_sat, p.hsl_orange_lum, p.hsl_yellow_hue, p.hsl_yellow_sat, p.hsl_yellow_lum,
      p.hsl_green_hue, p.hsl_green_sat, p.hsl_green_lum, p.hsl_aqua_hue, p.hsl_aqua_sat, p.hsl_aqua_lum, p.hsl_blue_hue,
      p.hsl_blue_sat, p.hsl_blue_lum, p.hsl_purple_hue, p.hsl_purple_sat, p.hsl_purple_lum, p.hsl_magenta_hue,
      p.hsl_magenta_sat, p.hsl_magenta_lum, p.cg_shadow_hue, p.cg_shadow_sat, p.cg_shadow_lum, p.cg_midtone_hue,
      p.cg_midtone_sat, p.cg_midtone_lum, p.cg_highlight_hue, p.cg_highlight_sat, p.cg_highlight_lum, p.cg_global_hue,
      p.cg_global_sat, p.cg_global_lum, p.color_grading_blend, p.color_grading_balance, p.ce_hue_center, p.ce_hue_range,
      p.ce_smoothness, p.ce_hue_shift, p.ce_sat_shift, p.ce_lum_shift, p.sharpen_amount, p.sharpen_radius,
      p.sharpen_detail, p.noise_reduction, p.nr_detail, p.nr_contrast, p.color_noise_reduction, p.cnr_detail,
      p.cnr_smoothness, p.grain_amount, p.lens_distortion, p.lens_constrain_crop, p.lens_vignette,
      p.lens_vignette_midpoint, p.lens_defringe_purple, p.lens_defringe_green, p.calib_shadow_tint, p.calib_red_hue,
      p.calib_red_sat, p.calib_green_hue, p.calib_green_sat, p.calib_blue_hue, p.calib_blue_sat);
}

// A field takes its wire value unchanged unless the engine holds it in another form; a pair of any other
// types means the two orders drifted apart.
template <class To, class From>
void assign_from_wire(To& to, const From& from) {
  // The branch is picked at compile time for each pair of types, so a pair costs no test at run
  // time and a branch that does not fit it is never compiled.
  if constexpr (std::is_same_v<To, CurvePoints> && std::is_same_v<From, std::vector<float>>) {
    to = points_from_flat(from);
  } else if constexpr (std::is_same_v<To, uint32_t> && std::is_same_v<From, int32_t>) {
    // A plain cast would turn -1 into 4294967295; the test makes it 0.
    to = from < 0 ? 0u : static_cast<uint32_t>(from);
  } else {
    // Depends on the template's types, so it fires only for a pair that reaches this branch with
    // differing types, such as a float facing an integer.
    static_assert(std::is_same_v<To, From>, "a retouch value whose wire type does not match the engine's");
    to = from;
  }
}


}  // namespace

RetouchParams retouch_params_from_wire(const bridge::RetouchValueRun& values) {
  RetouchParams params;
  // The const covers the list of references, not the fields behind them, so params can still be
  // written through it.
  const auto to = retouch_params_in_wire_order(params);
  const auto from = bridge::RetouchValueRun::fields(values);
  // Both lists are held to the same constant, so a field added on one side only stops the build
  // here.
  static_assert(bridge::field_count<decltype(to)>() == kRetouchParamCount);
  static_assert(bridge::field_count<decltype(from)>() == kRetouchParamCount);
  // The outer call opens the engine's list into a pack and the inner one the wire's; the fold then
  // walks both packs in step, first with first, second with second. The packs must be equally long
  // for this to compile. Fields no list names would keep their defaults from RetouchParams.
  bridge::apply_fields(
      [&](auto&... engine_value) {
        bridge::apply_fields([&](const auto&... wire_value) { (assign_from_wire(engine_value, wire_value), ...); },
                             from);
      },
      to);
  return params;
}

// Masking with 3 brings any number of quarter turns into 0..3: 5 becomes 1, and -1, which is all
// ones after the cast, becomes 3, the same turn reached the other way round. The edges and the
// angle are passed on unchecked.
ExportCrop export_crop_from_wire(const bridge::RetouchPortraitImageArgs& args) {
  return ExportCrop{.left = args.crop_left,
                    .top = args.crop_top,
                    .right = args.crop_right,
                    .bottom = args.crop_bottom,
                    .angle = args.crop_angle,
                    .flip_h = args.crop_flip_h,
                    .flip_v = args.crop_flip_v,
                    .rotation90 = static_cast<uint32_t>(args.crop_rotation90) & 3u};
}

std::expected<bridge::FilledBytes, EngineError> update_preview_job(bridge::UpdatePreviewArgs args) {
  return update_preview(args.image_id, retouch_params_from_wire(args.values), args.color_only);
}

std::expected<std::string, EngineError> retouch_portrait_image(bridge::RetouchPortraitImageArgs args) {
  // The members are initialized in the order written, so both paths have already been moved out of
  // args when the values and the crop are read; those conversions must not rely on the path
  // strings.
  ExportRequest request{.input_path = std::move(args.input_path),
                        .output_path = std::move(args.output_path),
                        .params = retouch_params_from_wire(args.values),
                        .crop = export_crop_from_wire(args),
                        .max_size = args.max_side,
                        .quality = args.quality};
  return export_retouched_image(request);
}

}  // namespace engine
