/*
 * Sends one op down one of three fusion paths, and through the same mode test a second time when a
 * layer still needs a mask. The smart replace and the expression edit first get landmarks of the
 * base face, the smart replace also those of the donor face, and pass them to the renderer; the
 * first failure ends the call with that error. Masks for these two paths are rebuilt by warping a
 * border template through a crop matrix computed from the same kind of points. replace_op_fusion
 * bundles both entry points for the runners.
 */
#include "optimal_group_photo/compose/fuse_face_for_op.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "live_portrait/face_crop.h"
#include "live_portrait/fuse_weights.h"
#include "live_portrait/lp_runners.h"
#include "optimal_group_photo/compose/identity_enhance.h"
#include "optimal_group_photo/compose/landmark_fusion.h"
#include "optimal_group_photo/expression_edit.h"
#include "optimal_group_photo/fuse_replace_roi.h"
#include "optimal_group_photo/landmark_points.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "optimal_group_photo/lp_face_render.h"
#include "optimal_group_photo/lp_fuse_face.h"
#include "runtime/logging.h"

namespace engine {

namespace {

constexpr std::string_view kBaseFaceLabel = "底图目标脸";

// Text for the log line alone: 203 crop points give 203点(landmark), 106 give 106点(106).
std::string crop_points_summary(const LpCropPoints& points) {
  const size_t count = points.crop_points().size();
  return fmt::format("{}点{}", count, count == 203 ? "(landmark)" : "(106)");
}

// Needs no donor: one set of landmarks on the base face plus the sliders drive the edit.
std::expected<FusedFaceResult, EngineError> fuse_expression_edit(const std::string& base_path, const Rgb8Image& base,
                                                                 const DetectedFace& target, const OgpReplaceOp& op) {
  // Tested before any landmark work because expression_controls is dereferenced below.
  // expression_edit_weights accepts an op without controls and uses a default factor.
  if (!op.expression_controls) return std::unexpected(EngineError{"表情编辑缺少 expression_controls", {}});
  auto points = cached_lp_landmarks(base_path, target, base, kBaseFaceLabel);
  if (!points) return std::unexpected(std::move(points.error()));
  auto edit = expression_edit_face(base_path, target, base, *points, op.face_sharpen_amount, *op.expression_controls);
  if (!edit) return std::unexpected(std::move(edit.error()));
  // The edit is reached through a pointer and its members are lvalues here, so they are copied and
  // the object behind the pointer keeps its contents.
  return FusedFaceResult{(*edit)->fused, (*edit)->paste_roi, (*edit)->paste_mask};
}

std::expected<FusedFaceResult, EngineError> fuse_smart_replace(const std::string& base_path, const Rgb8Image& base,
                                                               const Rgb8Image& donor, const DetectedFace& target,
                                                               const OgpReplaceOp& op) {
  // Path, face and pixels of one lookup must belong to the same photo: the base triple here, the
  // donor triple below.
  auto target_points = cached_lp_landmarks(base_path, target, base, kBaseFaceLabel);
  if (!target_points) return std::unexpected(std::move(target_points.error()));
  auto donor_points = cached_lp_landmarks(op.donor_image_path, op.donor_face, donor, kDonorFaceLabel);
  if (!donor_points) return std::unexpected(std::move(donor_points.error()));
  log_info(kLpLogModule, "[ogp][lp_landmark] 本次智能替换裁切: 目标={} 供体={}", crop_points_summary(*target_points),
           crop_points_summary(*donor_points));
  // Filled by position, so the values must stay in the field order of FuseWeights.
  const FuseWeights weights{op.expression_weight, op.eye_retarget_weight, op.lip_retarget_weight,
                            op.face_sharpen_amount, op.crop_scale};
  auto fused = lp_fuse_face(base, donor, *target_points, *donor_points, weights);
  if (!fused) return std::unexpected(std::move(fused.error()));
  FusedFaceResult result{std::move(fused->fused), fused->paste_roi, std::move(fused->paste_mask)};
  // The enhancement is the last step and consumes the result. If it fails, its error is returned
  // and the plain fusion is not kept as a fallback.
  if (!op.identity_enhance) return result;
  return identity_enhance(std::move(result), base, donor, target, op);
}

// The border fade template carried into the rectangle through the crop of the target points, turned like the
// donor points' crop.
RoiMask paste_template_weights(std::span<const FacePoint> target_points, std::span<const FacePoint> donor_points,
                               float crop_scale, PasteRoi roi) {
  // Centre and width come from the target anchor and only the angle from the donor anchor, so the
  // mask sits on the target face whatever the donor's position or size in its own photo.
  const FaceAnchor t = face_anchor_from_landmarks(target_points, crop_scale, kFaceCropVerticalShift);
  const FaceAnchor d = face_anchor_from_landmarks(donor_points, crop_scale, kFaceCropVerticalShift);
  const Matrix3 to_crop = crop_to_matrix({t.centre_x, t.centre_y}, t.width, kFaceCropSide, d.angle);
  return warp_mask_template_to_roi(static_cast<int32_t>(roi.x), static_cast<int32_t>(roi.y), roi.width, roi.height,
                                   affine_rows(to_crop));
}

// The caller supplies no donor photo here, so it is opened for its landmarks; its pixels do not
// enter the mask.
std::expected<RoiMask, EngineError> smart_replace_weights(const OgpReplaceOp& op, const DetectedFace& target,
                                                          const Rgb8Image& base, const std::string& base_path,
                                                          PasteRoi roi) {
  auto donor = open_fusion_photo(op.donor_image_path);
  if (!donor) return std::unexpected(std::move(donor.error()));
  auto target_points = cached_lp_landmarks(base_path, target, base, kBaseFaceLabel);
  if (!target_points) return std::unexpected(std::move(target_points.error()));
  auto donor_points = cached_lp_landmarks(op.donor_image_path, op.donor_face, *donor, kDonorFaceLabel);
  if (!donor_points) return std::unexpected(std::move(donor_points.error()));
  // The op's scale is converted here, while fuse_smart_replace hands op.crop_scale on as it
  // stands.
  return paste_template_weights(target_points->crop_points(), donor_points->crop_points(),
                                crop_scale_from_replace_range(op.crop_scale), roi);
}

// The same points serve as target and donor, so the template turns with the face's own angle.
std::expected<RoiMask, EngineError> expression_edit_weights(const OgpReplaceOp& op, const DetectedFace& target,
                                                            const Rgb8Image& base, PasteRoi roi) {
  auto points = detect_face_landmarks_106(target, kBaseFaceLabel, base);
  if (!points) return std::unexpected(std::move(points.error()));
  const float factor = op.expression_controls ? op.expression_controls->crop_factor : NAN;
  // The finite test comes first because clamp would let NaN through. A factor of 3.5 becomes 2.8
  // and 0.4 becomes 1.0; missing controls, NaN and infinity all give 2.3.
  const float scale = std::isfinite(factor) ? std::clamp(factor, 1.0f, 2.8f) : 2.3f;
  return paste_template_weights(*points, *points, crop_scale_from_replace_range(scale), roi);
}

}  // namespace

// A new mode needs a branch here and in synthesise_layer_weights; with only one of them, the
// rebuilt mask would follow a different path than the patch.
std::expected<FusedFaceResult, EngineError> fuse_face_for_op(const std::string& base_path, const Rgb8Image& base,
                                                             const Rgb8Image& donor, const DetectedFace& target,
                                                             const OgpReplaceOp& op) {
  if (op.fusion_mode == kFusionModeExpression) return fuse_expression_edit(base_path, base, target, op);
  if (op.fusion_mode == kFusionModeLandmark) return landmark_fusion(base, donor, target, op);
  return fuse_smart_replace(base_path, base, donor, target, op);
}

std::expected<RoiMask, EngineError> synthesise_layer_weights(const OgpReplaceOp& op, const DetectedFace& target,
                                                             const Rgb8Image& base, const std::string& base_path,
                                                             PasteRoi roi) {
  if (op.fusion_mode == kFusionModeExpression) return expression_edit_weights(op, target, base, roi);
  if (op.fusion_mode == kFusionModeLandmark) {
    // The donor is passed as a callable, so the file is opened only if landmark_fusion_weights
    // calls it.
    return landmark_fusion_weights(base, [&] { return open_fusion_photo(op.donor_image_path); }, target, op, roi);
  }
  return smart_replace_weights(op, target, base, base_path, roi);
}

const ReplaceOpFusion& replace_op_fusion() {
  // Built once on first use and kept until the program ends, so callers may hold the reference.
  static const ReplaceOpFusion fusion{fuse_face_for_op, synthesise_layer_weights, true};
  return fusion;
}

}  // namespace engine
