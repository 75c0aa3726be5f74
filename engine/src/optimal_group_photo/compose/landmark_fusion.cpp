/*
 * Replaces a face, or only its eyes, in a common square crop space and pastes the outcome back
 * into the base. Both faces get 106 points and a matrix into that space; a blend mask is built
 * there, the donor is fitted to the target under it, and the mask's extent sets the photo
 * rectangle for the Poisson paste. A second entry computes just the mask's weights over a
 * rectangle the caller gives, using the same points and mask builder without rendering crops.
 */
#include "optimal_group_photo/compose/landmark_fusion.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "face/alignment/affine_transform.h"
#include "face/mesh/face_mesh_for_face.h"
#include "live_portrait/face_crop.h"
#include "optimal_group_photo/fast_fusion/bilinear_sample_rgb8.h"
#include "optimal_group_photo/fast_fusion/eye_line_similarity.h"
#include "optimal_group_photo/fast_fusion/eye_mask_512.h"
#include "optimal_group_photo/fast_fusion/fusion_mask_512.h"
#include "optimal_group_photo/fast_fusion/landmark_triangle_warp.h"
#include "optimal_group_photo/landmark_points.h"
#include "optimal_group_photo/ogp_face_composite/full_face_512.h"
#include "optimal_group_photo/ogp_face_composite/parsing_harmonize.h"
#include "optimal_group_photo/ogp_face_composite/poisson_paste.h"

namespace engine {

namespace {

// Mask values at or below this do not stretch the paste rectangle, so a faint feathered tail can't
// inflate it.
constexpr float kPasteRectMaskLevel = 0.02f;
// In photo pixels, not crop pixels: it is added after the corners are mapped.
constexpr float kPasteRectMargin = 40.0f;

// Drops the third row, so it stands for the same mapping only when that row is 0, 0, 1.
AffineMatrix landmark_top_rows(const Matrix3x3& m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }

// One face seen in both spaces: crop_points[i] is photo_points[i] mapped by crop.to_crop. The crop
// image stays empty when it was not asked for, so only the points and matrices may then be used.
struct LandmarkFace {
  std::vector<FacePoint> photo_points;
  AlignedFaceCrop crop;
  std::vector<FacePoint> crop_points;
};

std::expected<LandmarkFace, EngineError> landmark_face(const Rgb8Image& photo, const DetectedFace& face,
                                                       std::string_view label, bool with_crop_image) {
  auto points = detect_face_landmarks_106(face, label, photo);
  if (!points) return std::unexpected(std::move(points.error()));
  // Must be computed before the next statement, which moves the points away.
  const Matrix3x3 to_crop = donor_face_crop_matrix(*points);
  LandmarkFace out{std::move(*points), AlignedFaceCrop{{}, to_crop, invert_matrix3_or_identity(to_crop)}, {}};
  if (with_crop_image) {
    auto image = warp_affine_rgb(photo, landmark_top_rows(to_crop), kFaceSpaceSide, kFaceSpaceSide, {0, 0, 0});
    if (!image) return std::unexpected(std::move(image.error()));
    out.crop.image = std::move(*image);
  }
  out.crop_points.reserve(out.photo_points.size());
  for (const FacePoint& p : out.photo_points) out.crop_points.push_back(map_point_projective(to_crop, p));
  return out;
}

// The 512 blend mask: the eye mask as external mask when only the eyes are replaced.
FusionMask512 landmark_fusion_mask(const Rgb8Image& base, const Rgb8Image& donor, const DetectedFace& target,
                                   const OgpReplaceOp& op, const LandmarkFace& t, const LandmarkFace& d) {
  // For a whole face the target's points alone shape the mask; neither photo is read here, which
  // landmark_fusion_weights relies on.
  if (!op.replace_eyes_only) return build_fusion_mask_512(t.crop_points, std::nullopt);
  const auto target_mesh = face_mesh_for_face(base, target, t.crop.to_crop);
  const auto donor_mesh = face_mesh_for_face(donor, op.donor_face, d.crop.to_crop);
  // The span borrows from the mesh, so both meshes are kept in locals that outlive the mask call.
  const auto as_span = [](const std::optional<std::vector<FacePoint>>& mesh) {
    return mesh ? std::optional<std::span<const FacePoint>>(*mesh) : std::nullopt;
  };
  // Mind the order: the points go donor first, the meshes target first.
  const MaskPlane512 eyes = build_eye_mask_512(d.crop_points, t.crop_points, as_span(target_mesh), as_span(donor_mesh));
  return build_fusion_mask_512(t.crop_points, std::span<const float>(eyes));
}

// Target crop position to donor crop position along the eye lines; nothing when they are degenerate.
std::optional<AffineMatrix> eye_line_transform(const LandmarkFace& t, const LandmarkFace& d) {
  const auto m = eye_line_similarity(d.crop_points, t.crop_points);
  if (!m) return std::nullopt;
  const auto p = static_cast<float>(m->inv_s_re), q = static_cast<float>(m->inv_s_im);
  const auto ox = static_cast<float>(m->a_o_x), oy = static_cast<float>(m->a_o_y);
  // Multiplies the offset from o by p + qi and adds m, so o itself lands on m. With p 0, q 1, o
  // (10, 20) and m (30, 40), the point (11, 20) goes to (30, 41).
  return AffineMatrix{p, -q, static_cast<float>(m->a_m_x) - p * ox + q * oy,
                      q, p,  static_cast<float>(m->a_m_y) - q * ox - p * oy};
}

Rgb8Image landmark_fused_crop(const OgpReplaceOp& op, const LandmarkFace& t, const LandmarkFace& d,
                              const FusionMask512& mask) {
  if (!op.replace_eyes_only) {
    // The donor is bent to the target's landmarks first, so that harmonising compares matching
    // parts of the two faces.
    const Rgb8Image warped = warp_by_landmark_triangles(d.crop.image, t.crop.image, d.crop_points, t.crop_points);
    return full_face_512(t.crop.image, parsing_harmonize(warped, t.crop.image, mask.mask), mask.mask);
  }
  // With eyes only, the donor crop is harmonised in its own layout and the alignment comes in the
  // blend, through the eye-line transform.
  const Rgb8Image harmonised = parsing_harmonize(d.crop.image, t.crop.image, mask.mask);
  // Starts as a copy because the blend also needs the target crop in its untouched state.
  Rgb8Image fused = t.crop.image;
  blend_affine_in_mask(fused, t.crop.image, mask.mask, eye_line_transform(t, d), harmonised);
  return fused;
}

PasteRoi landmark_paste_rect(const FusionMask512& mask, const AlignedFaceCrop& crop, const Rgb8Image& base) {
  // The fallback serves a mask with nothing above the level: the rectangle then comes from the
  // crop's own placement in the photo.
  if (auto rect = mask_paste_rect(mask.mask, crop.to_image, base.width, base.height)) return *rect;
  return paste_roi_bounds(landmark_top_rows(crop.to_image), base.width, base.height, kPasteRectMargin);
}

}  // namespace

// Clamps a span into 0..size and widens it to at least 32, or to the whole size if that is
// smaller. It grows to the right first and then backs off from the edge: 90..95 of 100 becomes
// 68..100, and 0..10 becomes 0..32. A reversed span collapses onto lo before growing. The size
// must not be negative.
void keep_min_span(int64_t& lo, int64_t& hi, int64_t size) {
  constexpr int64_t kMinSpan = 32;
  lo = std::clamp<int64_t>(lo, 0, size);
  hi = std::clamp<int64_t>(hi, lo, size);
  if (hi - lo >= kMinSpan) return;
  hi = std::min(lo + kMinSpan, size);
  lo = std::max<int64_t>(0, hi - kMinSpan);
}

std::optional<PasteRoi> mask_paste_rect(std::span<const float> mask, const Matrix3x3& to_image, uint32_t width,
                                        uint32_t height) {
  // The loops below index the full square, so a mask of another length is refused.
  if (mask.size() != kFaceSpacePixels) return std::nullopt;
  int min_x = kFaceSpaceSide, min_y = kFaceSpaceSide, max_x = -1, max_y = -1;
  for (int y = 0; y < kFaceSpaceSide; ++y) {
    for (int x = 0; x < kFaceSpaceSide; ++x) {
      // The negated comparison also skips values that are not numbers.
      if (!(mask[size_t(y) * kFaceSpaceSide + size_t(x)] > kPasteRectMaskLevel)) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  // Tested before the image size, so a blank mask gives nothing even for an empty image.
  if (max_x < 0) return std::nullopt;
  if (width == 0 || height == 0) return PasteRoi{0, 0, width, height};
  double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
  // One past the last pixel, as a pixel covers up to its far edge: a lone pixel at 10 spans
  // 10..11. All four corners are mapped because a rotated crop can have its extremes at any of
  // them.
  for (const auto& [cx, cy] :
       {std::pair{min_x, min_y}, {max_x + 1, min_y}, {min_x, max_y + 1}, {max_x + 1, max_y + 1}}) {
    const FacePoint p = map_point_projective(to_image, {float(cx), float(cy)});
    lo_x = std::min<double>(lo_x, p.x);
    hi_x = std::max<double>(hi_x, p.x);
    lo_y = std::min<double>(lo_y, p.y);
    hi_y = std::max<double>(hi_y, p.y);
  }
  // Rounds outwards: a mapped span of 100.6..510.3 becomes 60..551 with the margin, before the
  // right side is cut to the photo's width.
  int64_t left = std::max(0, floor_to_int(lo_x - kPasteRectMargin));
  int64_t top = std::max(0, floor_to_int(lo_y - kPasteRectMargin));
  int64_t right = std::min<int64_t>(ceil_to_int(hi_x + kPasteRectMargin), width);
  int64_t bottom = std::min<int64_t>(ceil_to_int(hi_y + kPasteRectMargin), height);
  // A face lying beyond the edge can leave right below left here. For a width of 1000, left 1050
  // and right 1000 turn into 968..1000, so the unsigned sizes below cannot wrap.
  keep_min_span(left, right, width);
  keep_min_span(top, bottom, height);
  return PasteRoi{uint32_t(left), uint32_t(top), uint32_t(right - left), uint32_t(bottom - top)};
}

std::expected<FusedFaceResult, EngineError> landmark_fusion(const Rgb8Image& base, const Rgb8Image& donor,
                                                            const DetectedFace& target, const OgpReplaceOp& op) {
  auto t = landmark_face(base, target, "底图目标脸", true);
  if (!t) return std::unexpected(std::move(t.error()));
  auto d = landmark_face(donor, op.donor_face, kDonorFaceLabel, true);
  if (!d) return std::unexpected(std::move(d.error()));
  const FusionMask512 mask = landmark_fusion_mask(base, donor, target, op, *t, *d);
  const Rgb8Image fused_crop = landmark_fused_crop(op, *t, *d, mask);
  const PasteRoi roi = landmark_paste_rect(mask, t->crop, base);
  const AffineMatrix to_crop = landmark_top_rows(t->crop.to_crop);
  // Warps the mask to exactly the rectangle's size and origin, since the paste takes the two
  // together.
  const RoiMask region = warp_mask_to_paste_roi(mask.mask_rgb, static_cast<int32_t>(roi.x),
                                                static_cast<int32_t>(roi.y), roi.width, roi.height, to_crop);
  return FusedFaceResult{poisson_paste(fused_crop, base, to_crop, region, roi, sharpen_strength(op.face_sharpen_amount)),
                         roi, std::nullopt};
}

std::expected<RoiMask, EngineError> landmark_fusion_weights(const Rgb8Image& base, const OpenDonorFn& open_donor,
                                                            const DetectedFace& target, const OgpReplaceOp& op,
                                                            PasteRoi roi) {
  // No crop image is rendered for either face, as the mask needs only points, matrices and, for
  // the eyes, the photos themselves.
  auto t = landmark_face(base, target, "底图目标脸", false);
  if (!t) return std::unexpected(std::move(t.error()));
  // Without the landmark model or the mesh the donor's pixels are never read: an empty photo stands in.
  Rgb8Image donor;
  // Eyes only needs the donor's pixels for its mesh, and a donor face without 106 points needs
  // them for detection. In other cases the donor is not opened, so an unreadable donor file does
  // no harm.
  if (op.replace_eyes_only || !carries_landmarks_106(op.donor_face)) {
    auto opened = open_donor();
    if (!opened) return std::unexpected(std::move(opened.error()));
    donor = std::move(*opened);
  }
  auto d = landmark_face(donor, op.donor_face, kDonorFaceLabel, false);
  if (!d) return std::unexpected(std::move(d.error()));
  const FusionMask512 mask = landmark_fusion_mask(base, donor, target, op, *t, *d);
  // The rectangle is used as given, not derived from the mask, so the weights line up with a fused
  // result only if its own roi is passed in.
  return warp_mask_to_paste_roi(mask.mask_rgb, static_cast<int32_t>(roi.x), static_cast<int32_t>(roi.y), roi.width,
                                roi.height, landmark_top_rows(t->crop.to_crop));
}

}  // namespace engine
