#include "optimal_group_photo/fast_fusion/full_face_replace_512.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "face/alignment/affine_transform.h"
#include "optimal_group_photo/fast_fusion/bilinear_sample_rgb8.h"
#include "optimal_group_photo/fast_fusion/eye_line_similarity.h"
#include "optimal_group_photo/fast_fusion/fusion_mask_512.h"
#include "optimal_group_photo/fast_fusion/landmark_triangle_warp.h"
#include "optimal_group_photo/fast_fusion/polygon_fill_512.h"
#include "optimal_group_photo/ogp_face_composite/full_face_512.h"
#include "optimal_group_photo/ogp_face_composite/parsing_harmonize.h"
#include "optimal_group_photo/ogp_face_composite/poisson_paste.h"

namespace engine {
namespace {

AffineMatrix top_rows(const Matrix3x3& m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }

// Eyes-to-mouth direction, (0, 1) when shorter than 0.001.
FacePoint face_axis(Landmarks106 landmarks) {
  const FacePoint a = first_eye_anchor(landmarks), b = second_eye_anchor(landmarks);
  const FacePoint mouth{(landmarks[52].x + landmarks[61].x) / 2, (landmarks[52].y + landmarks[61].y) / 2};
  const float ex = mouth.x - (a.x + b.x) / 2, ey = mouth.y - (a.y + b.y) / 2;
  const float length = std::hypot(ex, ey);
  if (!(length > 0.001f)) return {0, 1};
  return {ex / length, ey / length};
}

// A photo's face canvas: the photo sampled at every crop pixel centre, black outside.
Rgb8Image face_canvas(const Rgb8Image& photo, const Matrix3x3& to_image) {
  Rgb8Image canvas{kFaceSpaceSide, kFaceSpaceSide, std::vector<uint8_t>(kFaceSpacePixels * 3, 0)};
  tbb::parallel_for(tbb::blocked_range<int>(0, kFaceSpaceSide), [&](const tbb::blocked_range<int>& rows) {
    for (int y = rows.begin(); y != rows.end(); ++y) {
      for (int x = 0; x < kFaceSpaceSide; ++x) {
        const FacePoint p = map_point_projective(to_image, {float(x) + 0.5f, float(y) + 0.5f});
        write_bilinear_rgb8(photo, p.x, p.y, canvas.pixels.data() + (size_t(y) * kFaceSpaceSide + size_t(x)) * 3);
      }
    }
  });
  return canvas;
}

std::vector<FacePoint> mapped_landmarks(const Matrix3x3& m, Landmarks106 landmarks) {
  std::vector<FacePoint> out;
  out.reserve(landmarks.size());
  for (const FacePoint& p : landmarks) out.push_back(map_point_projective(m, p));
  return out;
}

}  // namespace

Matrix3x3 donor_face_crop_matrix(Landmarks106 landmarks) {
  const FacePoint e = face_axis(landmarks);
  const float e_y = e.y < -1.0f ? -1.0f : (e.y > 1.0f ? 1.0f : e.y);
  const float theta = e.x > 0 ? -std::acos(e_y) : std::acos(e_y);
  const FacePoint c = points_mean(landmarks.first(106));
  float u_min = INFINITY, u_max = -INFINITY, v_min = INFINITY, v_max = -INFINITY;
  for (const FacePoint& p : landmarks.first(106)) {
    const float dx = p.x - c.x, dy = p.y - c.y;
    const float u = dx * e.y - dy * e.x, v = dx * e.x + dy * e.y;
    u_min = std::min(u_min, u);
    u_max = std::max(u_max, u);
    v_min = std::min(v_min, v);
    v_max = std::max(v_max, v);
  }
  const float u_c = (u_min + u_max) / 2, v_c = (v_min + v_max) / 2;
  const float width = u_max - u_min, height = v_max - v_min;
  const float side = 2.3f * (width > height ? width : height);  // a NaN width gives the height
  const float centre_x = c.x + u_c * e.y + v_c * e.x - 0.125f * side * e.x;
  const float centre_y = c.y - u_c * e.x + v_c * e.y - 0.125f * side * e.y;
  const float k = 512.0f / side;
  const float r00 = k * std::cos(theta), r01 = k * std::sin(theta);
  const float r10 = -k * std::sin(theta), r11 = k * std::cos(theta);
  return {r00, r01, 256.0f - (r00 * centre_x + r01 * centre_y), r10, r11, 256.0f - (r10 * centre_x + r11 * centre_y),
          0, 0, 1};
}

std::expected<Rgb8Image, EngineError> full_face_replace_512(const FullFaceReplaceInput& in) {
  // The face parser labels a face framed as the donor's crop frames it; any other framing of the edited face
  // loses regions on one side and shifts their colours by the wrong amounts. The frame is taken from the face
  // as it was before the edit: the edit stands where it stood, and points found again on a re-rendered face
  // can fall apart.
  const Matrix3x3 paste_to_crop = donor_face_crop_matrix(in.frame_landmarks);
  const Matrix3x3 paste_to_image = invert_matrix3_or_identity(paste_to_crop);
  const Rgb8Image canvas = face_canvas(in.paste_image, paste_to_image);
  const Matrix3x3 donor_to_crop = donor_face_crop_matrix(in.face_landmarks);
  auto donor_crop = warp_affine_rgb(in.face_image, top_rows(donor_to_crop), kFaceSpaceSide, kFaceSpaceSide, {0, 0, 0});
  if (!donor_crop) return std::unexpected(donor_crop.error());
  const std::vector<FacePoint> canvas_points = mapped_landmarks(paste_to_crop, in.paste_landmarks);
  const std::vector<FacePoint> donor_points = mapped_landmarks(donor_to_crop, in.face_landmarks);
  const Rgb8Image warped = warp_by_landmark_triangles(*donor_crop, canvas, donor_points, canvas_points);
  const FusionMask512 mask = build_fusion_mask_512(canvas_points, std::nullopt);
  // The edit re-renders the face and may carry the donor's light into it: the donor's face takes the light of
  // the face as it was before the edit, at the same crop.
  const Rgb8Image light = face_canvas(in.light_image, paste_to_image);
  const Rgb8Image harmonised = parsing_harmonize(warped, light, mask.mask);
  const Rgb8Image fused = full_face_512(canvas, harmonised, mask.mask);
  const AffineMatrix to_crop = top_rows(paste_to_crop);
  const PasteRoi roi = in.paste_roi;
  // A rectangle outside the photo pastes nothing; its mask is not worth building.
  const RoiMask region_mask =
      paste_roi_fits(roi, in.paste_image)
          ? warp_mask_to_paste_roi(mask.mask_rgb, static_cast<int32_t>(roi.x), static_cast<int32_t>(roi.y), roi.width,
                                   roi.height, to_crop)
          : RoiMask{};
  return poisson_paste(fused, in.paste_image, to_crop, region_mask, roi, sharpen_strength(in.sharpen_amount));
}

}  // namespace engine
