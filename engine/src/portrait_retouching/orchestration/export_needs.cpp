/*
 * Turns the retouch values into the set of model results an export has to compute, and names the
 * ones left out for the log. Small predicates each answer for one group of values;
 * export_inference_needs combines them into flags, and skipped_inference_steps and
 * inference_needs_line read only those flags. The predicates test a value in one of three ways:
 * above zero, different from zero, or beyond a small epsilon. A new retouch value has to join the
 * right predicate, or its models may be skipped while the value is set.
 */
#include "portrait_retouching/orchestration/export_needs.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "portrait_retouching/orchestration/skin_color_pass.h"

namespace engine {
namespace {

constexpr float kNeedsEpsilon5 = 0.00001f;
constexpr float kNeedsEpsilon6 = 0.000001f;

bool needs_face_skin(const RetouchParams& p) {
  return p.flaw_removal_degree > 0 || p.retouch_degree > 0 || p.neutral_gray_skin_degree > kNeedsEpsilon5;
}

// Cheekbones to chin tuck, the brow values but thickness, the eyes, head, nose and mouth.
bool needs_face_shape(const RetouchParams& p) {
  // Slimming counts only above zero, while the values in the list work in both directions, so any
  // non-zero one counts.
  if (p.face_slimming_degree > 0) return true;
  const auto values = std::to_array<float>({
      p.cheekbone_left, p.cheekbone_right, p.jawline_left, p.jawline_right, p.face_width_adjust,
      p.face_short_adjust, p.small_face_adjust, p.philtrum_adjust, p.middle_face_adjust, p.lower_face_adjust,
      p.chin_length_adjust, p.pointed_chin_left, p.pointed_chin_right, p.chin_tuck_adjust, p.brow_distance_left,
      p.brow_distance_right, p.brow_tilt_left, p.brow_tilt_right, p.brow_shape_left, p.brow_shape_right,
      p.brow_position_left, p.brow_position_right, p.eye_size_left, p.eye_size_right, p.eye_distance_left,
      p.eye_distance_right, p.eye_tilt_left, p.eye_tilt_right, p.eye_position_left, p.eye_position_right,
      p.head_shrink_adjust, p.nose_size_adjust, p.nose_height_adjust, p.nose_lr_adjust, p.nose_bridge_adjust,
      p.nose_ala_adjust, p.nose_tip_adjust, p.mouth_size_adjust, p.mouth_width_adjust, p.mouth_ud_adjust,
      p.mouth_lr_adjust, p.mouth_tilt_adjust});
  for (const float value : values)
    if (value != 0) return true;
  return false;
}

// Brow thickness is kept apart from the face shape because it asks for face parsing but not for
// the 106 landmarks.
bool needs_brow_thickness(const RetouchParams& p) {
  return std::fabs(p.brow_thickness_left) > kNeedsEpsilon6 || std::fabs(p.brow_thickness_right) > kNeedsEpsilon6;
}

bool needs_hair(const RetouchParams& p) {
  return p.hair_crown_adjust != 0 || p.hair_volume_left != 0 || p.hair_volume_right != 0 || p.hairline_adjust != 0;
}

bool needs_body_flow(const RetouchParams& p) {
  return p.ai_body_reshaping > 0 || p.neck_slimming > 0 || p.arm_slimming > 0 || p.waist_slimming > 0 ||
         p.leg_slimming > 0;
}

// Kept apart from the body flow: length changes need the pose but, unlike the flow, no face
// parsing.
bool needs_body_length(const RetouchParams& p) {
  return std::fabs(p.neck_length_adjust) > kNeedsEpsilon6 || std::fabs(p.waist_length_adjust) > kNeedsEpsilon6 ||
         std::fabs(p.upper_body_length_adjust) > kNeedsEpsilon6 || p.leg_lengthening > 0 || p.long_legs > 0;
}

bool needs_skin_colour(const RetouchParams& p) {
  return p.skin_brightness_degree > 0 || p.skin_whitening_degree > 0 || p.skin_tone_unify_body_degree > 0 ||
         std::fabs(p.skin_temperature) > kNeedsEpsilon5 || std::fabs(p.skin_tint) > kNeedsEpsilon5 || skin_preset_active(p);
}

}  // namespace

// Hair, brow thickness and body values are absent here although export_inference_needs turns face
// preprocessing on for them.
bool export_reads_face_caches(const RetouchParams& p) {
  return needs_face_skin(p) || needs_face_shape(p) || p.eye_brightening_degree > 0;
}

InferenceNeeds export_inference_needs(const RetouchParams& p) {
  const bool shape = needs_face_shape(p);
  const bool any_warp = shape || needs_hair(p) || needs_brow_thickness(p) || needs_body_flow(p) || needs_body_length(p);
  const bool unify = p.skin_tone_unify_body_degree > 0;
  InferenceNeeds needs;
  // Landmarks, face parsing, hair parsing, pose and the FBBR step each imply this flag, since
  // every value that sets one of them is also covered here. Keep that when adding a value to those
  // lines. Skin segmentation and the body flaw step can be on without it: skin_clarity_degree
  // alone asks for segmentation and no face work.
  needs.face_preprocess = needs_face_skin(p) || any_warp || p.teeth_whitening_degree > 0 || p.eye_brightening_degree > 0 || unify;
  needs.landmarks_106 = shape;
  needs.face_parsing = p.teeth_whitening_degree > 0 || p.neutral_gray_skin_degree > kNeedsEpsilon5 || shape ||
                       needs_brow_thickness(p) || needs_hair(p) || needs_body_flow(p) || unify;
  needs.hair_parsing = needs_hair(p);
  needs.skin_segmentation = needs_skin_colour(p) || p.skin_clarity_degree > kNeedsEpsilon5 || p.retouch_body_degree > 0 ||
                            p.flaw_removal_body_degree > 0;
  // With leg_lengthening as the only value set, any_warp turns on face_preprocess and this line
  // turns on the pose; landmarks, face parsing and hair parsing stay off.
  needs.rtmpose = needs_body_flow(p) || needs_body_length(p);
  needs.fbbr_precompute = p.ai_body_reshaping > 0;
  needs.body_flaw_precompute = p.flaw_removal_body_degree > 0;
  return needs;
}

std::vector<std::string_view> skipped_inference_steps(const InferenceNeeds& needs) {
  // The views point at string literals, so they stay valid after the function returns.
  std::vector<std::string_view> skipped;
  if (!needs.face_preprocess) skipped.push_back("人脸检测");
  // When faces are detected but none of the three finer face results is wanted, a single entry
  // stands for all three. When detection is off too, the else branch lists them one by one after
  // it, so with every flag off the list has eight entries.
  if (needs.face_preprocess && !needs.landmarks_106 && !needs.face_parsing && !needs.hair_parsing) {
    skipped.push_back("人脸预处理");
  } else {
    if (!needs.landmarks_106) skipped.push_back("106关键点");
    if (!needs.face_parsing) skipped.push_back("人脸解析");
    if (!needs.hair_parsing) skipped.push_back("头发解析");
  }
  if (!needs.skin_segmentation) skipped.push_back("皮肤分割");
  if (!needs.rtmpose) skipped.push_back("RTMPose");
  if (!needs.fbbr_precompute) skipped.push_back("FBBR预计算");
  if (!needs.body_flaw_precompute) skipped.push_back("全身祛瑕疵预计算");
  return skipped;
}

std::string inference_needs_line(const InferenceNeeds& needs) {
  const auto skipped = skipped_inference_steps(needs);
  if (skipped.empty()) return "[cache/export] 推理需求: 全开";
  return fmt::format("[cache/export] 推理需求: 跳过 {}", fmt::join(skipped, "、"));
}

}  // namespace engine
