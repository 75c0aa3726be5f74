/*
 * Rebuilds how a donor face sat on the canvas before blending. Anchors are found for the target
 * face and the donor face, the donor is cut to a square crop at its own anchor, and that crop is
 * warped into the paste rectangle through the target's matrix. Colour and coverage then go through
 * the margin crop for the exports. The anchors are worked out again on each call, and a landmark
 * or decoding error ends the rebuild.
 */
#include "optimal_group_photo/layered_export/source_face_layer.h"

#include <span>
#include <string_view>
#include <utility>

#include "live_portrait/face_crop.h"
#include "live_portrait/packed_rgba.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/face_detection_transform.h"
#include "optimal_group_photo/fuse_replace_roi.h"
#include "optimal_group_photo/landmark_points.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "runtime/huge_pages.h"

namespace engine {

namespace {

constexpr std::string_view kCanvasFaceLabel = "底图目标脸";
// Fixed for the landmark mode, which does not read the op's crop scale; the smart mode derives its
// scale from that field.
constexpr float kDirectReplaceCropScale = 2.3f;

struct RebuildAnchors {
  FaceAnchor target;
  FaceAnchor donor;
};

// Each anchor keeps the angle measured on its own face, so the warp turns the donor by the
// difference: a donor tilted 20° over a target tilted 5° comes out at 5°.
std::expected<RebuildAnchors, EngineError> direct_replace_anchors(const DetectedFace& target, const Rgb8Image& canvas,
                                                                  const DetectedFace& donor_face,
                                                                  const Rgb8Image& donor) {
  const auto target_points = detect_face_landmarks_106(target, kCanvasFaceLabel, canvas);
  if (!target_points) return std::unexpected(target_points.error());
  const auto donor_points = detect_face_landmarks_106(donor_face, kDonorFaceLabel, donor);
  if (!donor_points) return std::unexpected(donor_points.error());
  return RebuildAnchors{face_anchor_from_landmarks(*target_points, kDirectReplaceCropScale, kFaceCropVerticalShift),
                        face_anchor_from_landmarks(*donor_points, kDirectReplaceCropScale, kFaceCropVerticalShift)};
}

// The smart replace poses the donor face at the target's place: the target takes the donor's angle.
std::expected<RebuildAnchors, EngineError> smart_replace_anchors(const DetectedFace& target, const Rgb8Image& canvas,
                                                                 const DetectedFace& donor_face, const Rgb8Image& donor,
                                                                 float replace_range) {
  const auto target_points = lp_landmark_crop_points(target, kCanvasFaceLabel, canvas);
  if (!target_points) return std::unexpected(target_points.error());
  const auto donor_points = lp_landmark_crop_points(donor_face, kDonorFaceLabel, donor);
  if (!donor_points) return std::unexpected(donor_points.error());
  const float scale = crop_scale_from_replace_range(replace_range);
  RebuildAnchors anchors{face_anchor_from_landmarks(target_points->crop_points(), scale, kFaceCropVerticalShift),
                         face_anchor_from_landmarks(donor_points->crop_points(), scale, kFaceCropVerticalShift)};
  // With equal angles the turn into the donor crop and the turn back out cancel, so a donor tilted
  // 20° stays at 20° on a target tilted 5°. Centre and width remain the target's.
  anchors.target.angle = anchors.donor.angle;
  return anchors;
}

AffineMatrix first_two_rows(const Matrix3& m) { return AffineMatrix{m[0], m[1], m[2], m[3], m[4], m[5]}; }

}  // namespace

// Opens the donor photo for this one call; source_face_crop takes it from DonorPhotos instead.
std::expected<RebuiltFaceLayer, EngineError> rebuild_face_layer(const Rgb8Image& canvas, const OgpReplaceOp& op,
                                                                PasteRoi roi, float sx, float sy) {
  const auto donor = open_fusion_photo(op.donor_image_path);
  if (!donor) return std::unexpected(donor.error());
  return rebuild_face_layer(canvas, *donor, op, roi, sx, sy);
}

std::expected<RebuiltFaceLayer, EngineError> rebuild_face_layer(const Rgb8Image& canvas, const Rgb8Image& donor,
                                                                const OgpReplaceOp& op, PasteRoi roi, float sx,
                                                                float sy) {
  // Only the target is scaled, since the donor landmarks are looked up in the donor photo itself.
  const DetectedFace target = scale_face_detection(op.target_face, sx, sy);
  const auto anchors = op.fusion_mode == kFusionModeLandmark
                           ? direct_replace_anchors(target, canvas, op.donor_face, donor)
                           : smart_replace_anchors(target, canvas, op.donor_face, donor, op.crop_scale);
  if (!anchors) return std::unexpected(anchors.error());
  const FaceAnchor& t = anchors->target;
  // Maps canvas pixels into the crop square. The donor is cut to the same side length, so this
  // matrix can address the donor crop directly.
  const Matrix3 to_crop = crop_to_matrix({t.centre_x, t.centre_y}, t.width, kFaceCropSide, t.angle);
  const FaceAnchor& d = anchors->donor;
  auto donor_crop = lp_crop_matrix(donor, {d.centre_x, d.centre_y}, d.width, kFaceCropSide, d.angle);
  if (!donor_crop) return std::unexpected(std::move(donor_crop.error()));
  RebuiltFaceLayer layer;
  // Sized before the warp, which fills in one value per rectangle pixel.
  layer.coverage.assign(size_t{roi.width} * roi.height, 0.0f);
  Rgb8Image warped = warp_large_face_to_paste_roi(donor_crop->crop, static_cast<int32_t>(roi.x),
                                                  static_cast<int32_t>(roi.y), roi.width, roi.height,
                                                  first_two_rows(to_crop), layer.coverage);
  layer.rgb = std::move(warped.pixels);
  return layer;
}

std::expected<ogp_psd::LayerCrop, EngineError> source_face_crop(const Rgb8Image& canvas, DonorPhotos& donors,
                                                                const OgpReplaceOp& op, PasteRoi roi, float sx,
                                                                float sy, bool wide_margin) {
  const auto donor = donors.open(op.donor_image_path);
  if (!donor) return std::unexpected(donor.error());
  const auto rebuilt = rebuild_face_layer(canvas, **donor, op, roi, sx, sy);
  if (!rebuilt) return std::unexpected(rebuilt.error());
  return ogp_psd::crop_layer_with_margin(canvas.width, canvas.height, roi.x, roi.y, roi.width, roi.height,
                                         rebuilt->rgb, rebuilt->coverage, wide_margin);
}

std::vector<uint8_t> rgb_to_rgba(const Rgb8Image& image) {
  // Widening first keeps the byte count from wrapping in 32 bits: 40000 × 30000 × 4 is 4.8
  // billion.
  std::vector<uint8_t> out = zeroed_vector<uint8_t>(size_t{image.width} * image.height * 4);
  expand_rgb8_to_rgba(image, out.data());
  return out;
}

}  // namespace engine
