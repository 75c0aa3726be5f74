// Retouch records: the run of retouch values that the preview and the export carry, and the argument
// records of those two calls.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"

namespace bridge {

// The retouch values in wire order, which differs from the adjustment state's order in a few places. They
// travel as sent: the receiving job forms the curve points and clamps every value to its range.
struct RetouchValueRun {
  // Skin
  float flaw_removal_degree = 0;
  // The pairs with and without `body` are stored apart, and nothing in this record links them:
  // setting `flaw_removal_degree` leaves this value at 0. `skin_tone_unify_body_degree` has no
  // partner without `body`.
  float flaw_removal_body_degree = 0;
  float retouch_degree = 0;
  float retouch_body_degree = 0;
  float neutral_gray_skin_degree = 0;
  float skin_brightness_degree = 0;
  float skin_clarity_degree = 0;
  // Scaling has already happened before the value gets here: a slider at 50 is stored as 10. Code
  // that shows the stored value on the slider again must multiply by five, and code that fills the
  // run must not pass the raw slider value.
  float skin_whitening_degree = 0;  // the callers send a fifth of the slider value
  float skin_tone_unify_body_degree = 0;
  float skin_temperature = 0;
  float skin_tint = 0;
  // A whole number among floats, so it must keep its type as well as its place in `fields`. The
  // strength that goes with it is the next member, and the two are set separately.
  int32_t skin_preset_index = 0;
  float skin_preset_degree = 0;
  // Teeth and eyes
  float teeth_whitening_degree = 0;
  float eye_brightening_degree = 0;
  // Face shape, brows, eyes
  float face_slimming_degree = 0;
  // Left and right are independent values from here on wherever both exist, so a symmetric edit
  // has to write both members. Writing only `cheekbone_left` leaves the right side at its default
  // of 0.
  float cheekbone_left = 0;
  float cheekbone_right = 0;
  float jawline_left = 0;
  float jawline_right = 0;
  float face_width_adjust = 0;
  float face_short_adjust = 0;
  float small_face_adjust = 0;
  float philtrum_adjust = 0;
  float middle_face_adjust = 0;
  float lower_face_adjust = 0;
  float chin_length_adjust = 0;
  float pointed_chin_left = 0;
  float pointed_chin_right = 0;
  float chin_tuck_adjust = 0;
  float brow_thickness_left = 0;
  float brow_thickness_right = 0;
  float brow_distance_left = 0;
  float brow_distance_right = 0;
  float brow_tilt_left = 0;
  float brow_tilt_right = 0;
  float brow_shape_left = 0;
  float brow_shape_right = 0;
  float brow_position_left = 0;
  float brow_position_right = 0;
  float eye_size_left = 0;
  float eye_size_right = 0;
  float eye_distance_left = 0;
  float eye_distance_right = 0;
  float eye_tilt_left = 0;
  float eye_tilt_right = 0;
  float eye_position_left = 0;
  float eye_position_right = 0;
  // Head size
  float head_shrink_adjust = 0;
  // Nose and mouth
  float nose_size_adjust = 0;
  float nose_height_adjust = 0;
  float nose_lr_adjust = 0;
  float nose_bridge_adjust = 0;
  float nose_ala_adjust = 0;
  float nose_tip_adjust = 0;
  float mouth_size_adjust = 0;
  float mouth_width_adjust = 0;
  float mouth_ud_adjust = 0;
  float mouth_lr_adjust = 0;
  float mouth_tilt_adjust = 0;
  // Body
  float ai_body_reshaping = 0;
  float neck_length_adjust = 0;
  float neck_slimming = 0;
  float arm_slimming = 0;
  float waist_slimming = 0;
  float waist_length_adjust = 0;
  float upper_body_length_adjust = 0;
  float leg_lengthening = 0;
  float long_legs = 0;
  float leg_slimming = 0;
  // Hair
  float hair_crown_adjust = 0;
  float hair_volume_left = 0;
  float hair_volume_right = 0;
  float hairline_adjust = 0;
  // White balance and tone
  float global_temperature = 0;
  // Separate from `skin_temperature` and `skin_tint` in the skin group; neither pair is derived
  // from the other here.
  float global_tint = 0;
  float exposure = 0;
  float contrast = 0;
  float color_brightness = 0;
  float highlights = 0;
  float shadows = 0;
  float whites = 0;
  float blacks = 0;
  float clarity = 0;
  float dehaze = 0;
  float vibrance = 0;
  float color_saturation = 0;
  // Parametric curve
  float curve_highlights = 0;
  float curve_lights = 0;
  float curve_darks = 0;
  float curve_shadows = 0;
  // The splits run from shadow to highlight, while the four curve values above run from highlights
  // to shadows. Code that fills both groups from arrays must not use one index direction for the
  // two.
  float curve_shadow_split = 0;
  float curve_midtone_split = 0;
  float curve_highlight_split = 0;
  // Point curves, flat x0, y0, x1, y1, ...
  std::vector<float> curve_rgb_points;
  // Each curve holds two floats per point, so its length must be even: 0, 0, 128, 140, 255, 255 is
  // three points in six floats. Nothing in this record checks that. A default run has all five
  // curves empty, and they make the run's length variable.
  std::vector<float> curve_luma_points;
  std::vector<float> curve_red_points;
  std::vector<float> curve_green_points;
  std::vector<float> curve_blue_points;
  // HSL
  float hsl_red_hue = 0;
  // The eight colour bands repeat the same three members in the order hue, saturation, luminance.
  // Counted from `hsl_red_hue` as 0, a member sits at band * 3 + part: green is band 3 and
  // saturation part 1, so `hsl_green_sat` is at 10.
  float hsl_red_sat = 0;
  float hsl_red_lum = 0;
  float hsl_orange_hue = 0;
  float hsl_orange_sat = 0;
  float hsl_orange_lum = 0;
  float hsl_yellow_hue = 0;
  float hsl_yellow_sat = 0;
  float hsl_yellow_lum = 0;
  float hsl_green_hue = 0;
  float hsl_green_sat = 0;
  float hsl_green_lum = 0;
  float hsl_aqua_hue = 0;
  float hsl_aqua_sat = 0;
  float hsl_aqua_lum = 0;
  float hsl_blue_hue = 0;
  float hsl_blue_sat = 0;
  float hsl_blue_lum = 0;
  float hsl_purple_hue = 0;
  float hsl_purple_sat = 0;
  float hsl_purple_lum = 0;
  float hsl_magenta_hue = 0;
  float hsl_magenta_sat = 0;
  float hsl_magenta_lum = 0;
  // Colour grading
  float cg_shadow_hue = 0;
  // Four groups of hue, saturation and luminance follow one another: shadow, midtone, highlight,
  // global. Blend and balance come once, after the last group, and belong to no single one.
  float cg_shadow_sat = 0;
  float cg_shadow_lum = 0;
  float cg_midtone_hue = 0;
  float cg_midtone_sat = 0;
  float cg_midtone_lum = 0;
  float cg_highlight_hue = 0;
  float cg_highlight_sat = 0;
  float cg_highlight_lum = 0;
  float cg_global_hue = 0;
  float cg_global_sat = 0;
  float cg_global_lum = 0;
  float color_grading_blend = 0;
  float color_grading_balance = 0;
  // Colour editor
  float ce_hue_center = 0;
  float ce_hue_range = 0;
  float ce_smoothness = 0;
  float ce_hue_shift = 0;
  float ce_sat_shift = 0;
  float ce_lum_shift = 0;
  // Detail and grain
  float sharpen_amount = 0;
  float sharpen_radius = 0;
  float sharpen_detail = 0;
  float noise_reduction = 0;
  float nr_detail = 0;
  float nr_contrast = 0;
  // This group is not shaped like the one before it: `noise_reduction` is followed by detail and
  // contrast, this value by detail and smoothness. Copying one group onto the other by position
  // would put a contrast into a smoothness.
  float color_noise_reduction = 0;
  float cnr_detail = 0;
  float cnr_smoothness = 0;
  float grain_amount = 0;
  // Lens
  float lens_distortion = 0;
  // The one flag in the run, placed between floats; `fields` must keep it at this position.
  bool lens_constrain_crop = false;
  float lens_vignette = 0;
  float lens_vignette_midpoint = 0;
  float lens_defringe_purple = 0;
  float lens_defringe_green = 0;
  // Calibration
  float calib_shadow_tint = 0;
  // Calibration has hue and saturation per colour but no luminance, so the step from one colour to
  // the next is two members here, not three as in the HSL group.
  float calib_red_hue = 0;
  float calib_red_sat = 0;
  float calib_green_hue = 0;
  float calib_green_sat = 0;
  float calib_blue_hue = 0;
  float calib_blue_sat = 0;

  // A flat list: a std::tuple this long costs every unit that walks it most of a minute (field_refs.h).
  static auto fields(auto& self) {
    // The order here is what a walk over the fields follows, so sender and receiver must agree on
    // it. Swapping two neighbouring floats still compiles and silently exchanges their values. A
    // new member has to be added both above and in this list; left out here, it is skipped by code
    // that walks the list and keeps its default on the receiving side.
    return field_refs(
        self.flaw_removal_degree, self.flaw_removal_body_degree, self.retouch_degree, self.retouch_body_degree,
        self.neutral_gray_skin_degree, self.skin_brightness_degree, self.skin_clarity_degree,
        self.skin_whitening_degree, self.skin_tone_unify_body_degree, self.skin_temperature, self.skin_tint,
        self.skin_preset_index, self.skin_preset_degree, self.teeth_whitening_degree, self.eye_brightening_degree,
        self.face_slimming_degree, self.cheekbone_left, self.cheekbone_right, self.jawline_left, self.jawline_right,
        self.face_width_adjust, self.face_short_adjust, self.small_face_adjust, self.philtrum_adjust,
        self.middle_face_adjust, self.lower_face_adjust, self.chin_length_adjust, self.pointed_chin_left,
        self.pointed_chin_right, self.chin_tuck_adjust, self.brow_thickness_left, self.brow_thickness_right,
        self.brow_distance_left, self.brow_distance_right, self.brow_tilt_left, self.brow_tilt_right,
        self.brow_shape_left, self.brow_shape_right, self.brow_position_left, self.brow_position_right,
        self.eye_size_left, self.eye_size_right, self.eye_distance_left, self.eye_distance_right, self.eye_tilt_left,
        self.eye_tilt_right, self.eye_position_left, self.eye_position_right, self.head_shrink_adjust,
        self.nose_size_adjust, self.nose_height_adjust, self.nose_lr_adjust, self.nose_bridge_adjust,
        self.nose_ala_adjust, self.nose_tip_adjust, self.mouth_size_adjust, self.mouth_width_adjust,
        self.mouth_ud_adjust, self.mouth_lr_adjust, self.mouth_tilt_adjust, self.ai_body_reshaping,
        self.neck_length_adjust, self.neck_slimming, self.arm_slimming, self.waist_slimming, self.waist_length_adjust,
        self.upper_body_length_adjust, self.leg_lengthening, self.long_legs, self.leg_slimming, self.hair_crown_adjust,
        self.hair_volume_left, self.hair_volume_right, self.hairline_adjust, self.global_temperature, self.global_tint,
        self.exposure, self.contrast, self.color_brightness, self.highlights, self.shadows, self.whites, self.blacks,
        self.clarity, self.dehaze, self.vibrance, self.color_saturation, self.curve_highlights, self.curve_lights,
        self.curve_darks, self.curve_shadows, self.curve_shadow_split, self.curve_midtone_split,
        self.curve_highlight_split, self.curve_rgb_points, self.curve_luma_points, self.curve_red_points,
        self.curve_green_points, self.curve_blue_points, self.hsl_red_hue, self.hsl_red_sat, self.hsl_red_lum,
        self.hsl_orange_hue, self.hsl_orange_sat, self.hsl_orange_lum, self.hsl_yellow_hue, self.hsl_yellow_sat,
        self.hsl_yellow_lum, self.hsl_green_hue, self.hsl_green_sat, self.hsl_green_lum, self.hsl_aqua_hue,
        self.hsl_aqua_sat, self.hsl_aqua_lum, self.hsl_blue_hue, self.hsl_blue_sat, self.hsl_blue_lum,
        self.hsl_purple_hue, self.hsl_purple_sat, self.hsl_purple_lum, self.hsl_magenta_hue, self.hsl_magenta_sat,
        self.hsl_magenta_lum, self.cg_shadow_hue, self.cg_shadow_sat, self.cg_shadow_lum, self.cg_midtone_hue,
        self.cg_midtone_sat, self.cg_midtone_lum, self.cg_highlight_hue, self.cg_highlight_sat, self.cg_highlight_lum,
        self.cg_global_hue, self.cg_global_sat, self.cg_global_lum, self.color_grading_blend,
        self.color_grading_balance, self.ce_hue_center, self.ce_hue_range, self.ce_smoothness, self.ce_hue_shift,
        self.ce_sat_shift, self.ce_lum_shift, self.sharpen_amount, self.sharpen_radius, self.sharpen_detail,
        self.noise_reduction, self.nr_detail, self.nr_contrast, self.color_noise_reduction, self.cnr_detail,
        self.cnr_smoothness, self.grain_amount, self.lens_distortion, self.lens_constrain_crop, self.lens_vignette,
        self.lens_vignette_midpoint, self.lens_defringe_purple, self.lens_defringe_green, self.calib_shadow_tint,
        self.calib_red_hue, self.calib_red_sat, self.calib_green_hue, self.calib_green_sat, self.calib_blue_hue,
        self.calib_blue_sat);
  }
  // Compares the members themselves, not the list in `fields`, so a new member takes part without
  // further work. Floats are compared exactly, with no tolerance, and a run that holds a NaN is
  // unequal even to its own copy. Curves must match in length and in every element.
  bool operator==(const RetouchValueRun&) const = default;
};

// The run's codec is compiled once, in the bridge library: the generic record codec over its long field list
// took every translation unit that sent or read a run seconds to compile.
template <>
struct Codec<RetouchValueRun> {
  // Only declared here, so code that uses these functions must link the library that defines them.
  // The specialization must be visible before anything instantiates `Codec<RetouchValueRun>`; the
  // language does not allow specializing it afterwards.
  static void write(BridgeWriter& w, const RetouchValueRun& run);
  static RetouchValueRun read(BridgeReader& r);
  // Takes the run itself because the type alone does not fix the size: the five point curves can
  // have any length.
  static size_t size(const RetouchValueRun& run, Direction direction);
};

// The arguments of a preview render of an open session.
struct UpdatePreviewArgs {
  int64_t image_id = 0;
  // The braces give a run with every number 0, the flag false and the curves empty until the
  // caller fills it.
  RetouchValueRun values{};
  bool color_only = false;

  // The whole run is one element, so this tuple has three entries and can stay a `std::tie`. The
  // tuple holds references into `self` and must not outlive it.
  static auto fields(auto& self) { return std::tie(self.image_id, self.values, self.color_only); }
  bool operator==(const UpdatePreviewArgs&) const = default;
};

// The arguments of a full-resolution export: the crop rectangle as fractions of the photo, the
// straightening angle in degrees, mirroring, quarter turns (low two bits), the longest side (0: full size)
// and the JPEG quality.
struct RetouchPortraitImageArgs {
  std::string input_path;
  std::string output_path;
  RetouchValueRun values{};
  double crop_left = 0;
  double crop_top = 0;
  // Right and bottom are edge positions, not sizes, and the defaults 0, 0, 1, 1 select the whole
  // photo. On a photo 4000 pixels wide, left 0.25 and right 0.75 span pixels 1000 to 3000, a width
  // of 2000.
  double crop_right = 1;
  double crop_bottom = 1;
  double crop_angle = 0;
  bool crop_flip_h = false;
  bool crop_flip_v = false;
  // Since only the low two bits count, 5 means one turn and -1 means three.
  int32_t crop_rotation90 = 0;
  uint32_t max_side = 0;
  uint32_t quality = 0;

  static auto fields(auto& self) {
    // Follows the declaration order, with the run as a single element between the paths and the
    // crop. The four crop edges share one type, so a swapped pair would compile unnoticed.
    return std::tie(self.input_path, self.output_path, self.values, self.crop_left, self.crop_top, self.crop_right,
                    self.crop_bottom, self.crop_angle, self.crop_flip_h, self.crop_flip_v, self.crop_rotation90,
                    self.max_side, self.quality);
  }
  // Paths are compared as text: two spellings of the same file make the arguments unequal.
  bool operator==(const RetouchPortraitImageArgs&) const = default;
};

}  // namespace bridge
