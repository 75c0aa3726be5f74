/*
 * Fits a rotated square around a face's landmarks and cuts that square out of the photo.
 * face_anchor_from_landmarks derives an axis from eyes to mouth, measures the points' extent along
 * and across it, and returns a centre, side and angle in the form lp_crop_matrix takes. That
 * function builds the photo-to-crop matrix, warps the photo with it and returns the inverse for
 * the way back.
 */
#include "live_portrait/face_crop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "face/alignment/affine_transform.h"

namespace engine {
namespace {

constexpr size_t kCropPointCount = 203;
constexpr float kDefaultCropScale = 2.3f;
constexpr float kMinCropScale = 1.5f;
constexpr float kMaxCropScale = 2.8f;

FacePoint mean_of_indices(std::span<const FacePoint> points, std::initializer_list<size_t> indices) {
  // Indices are not checked against the span, so the caller must supply enough points for the
  // chosen layout.
  FacePoint sum;
  for (size_t i : indices) {
    sum.x += points[i].x;
    sum.y += points[i].y;
  }
  const auto n = static_cast<float>(indices.size());
  return {sum.x / n, sum.y / n};
}

struct FaceAxisPoints {
  FacePoint eye_a;
  FacePoint eye_b;
  FacePoint mouth;
};

FaceAxisPoints face_axis_points(std::span<const FacePoint> points) {
  // The layout is picked by the exact count alone. The other branch reads up to index 94, so it
  // needs at least 95 points.
  if (points.size() == kCropPointCount) {
    return {mean_of_indices(points, {0, 6, 12, 18}), mean_of_indices(points, {24, 30, 36, 42}),
            mean_of_indices(points, {48, 66})};
  }
  return {mean_of_indices(points, {33, 35, 39, 40}), mean_of_indices(points, {87, 89, 93, 94}),
          mean_of_indices(points, {52, 61})};
}

}  // namespace

FacePoint map_point_projective(const Matrix3& m, FacePoint p) {
  float x = m[0] * p.x + m[1] * p.y + m[2];
  float y = m[3] * p.x + m[4] * p.y + m[5];
  const float w = m[6] * p.x + m[7] * p.y + m[8];
  // With W close to 0 the undivided x and y are returned, which avoids a division that would blow
  // up.
  if (std::abs(w) > 1e-8f) {
    x /= w;
    y /= w;
  }
  return {x, y};
}

FaceAnchor face_anchor_from_landmarks(std::span<const FacePoint> points, float crop_scale, float vertical_shift) {
  const FaceAxisPoints axis = face_axis_points(points);
  const FacePoint eye_centre{(axis.eye_a.x + axis.eye_b.x) / 2.0f, (axis.eye_a.y + axis.eye_b.y) / 2.0f};
  FacePoint uy{axis.mouth.x - eye_centre.x, axis.mouth.y - eye_centre.y};
  const float length = std::hypot(uy.x, uy.y);
  if (length <= 0.001f) {
    // When eyes and mouth nearly coincide there is no direction to normalise, so the face is taken
    // as upright, with angle 0.
    uy = {0.0f, 1.0f};
  } else {
    uy = {uy.x / length, uy.y / length};
  }
  // The face's own x axis is its down axis turned a quarter: an upright uy of (0, 1) gives (1, 0).
  const FacePoint ux{uy.y, -uy.x};
  // The clamp keeps a rounding excess over 1 from making acos return NaN. acos gives 0 to π
  // without a side, so the sign comes from uy.x: (0.6, 0.8) gives about -0.64.
  float angle = std::acos(std::min(std::max(uy.y, -1.0f), 1.0f));
  if (uy.x > 0) angle = -angle;

  FacePoint centre0;
  for (const auto& p : points) {
    centre0.x += p.x;
    centre0.y += p.y;
  }
  const auto n = static_cast<float>(points.size());
  centre0 = {centre0.x / n, centre0.y / n};

  // fmin/fmax skip a NaN coordinate.
  FacePoint lo{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  // Both bounds start inverted, so the first finite projection replaces them.
  FacePoint hi{-lo.x, -lo.y};
  for (const auto& p : points) {
    const float dx = p.x - centre0.x;
    const float dy = p.y - centre0.y;
    const float fx = dx * ux.x + dy * ux.y;
    const float fy = dx * uy.x + dy * uy.y;
    lo = {std::fmin(lo.x, fx), std::fmin(lo.y, fy)};
    hi = {std::fmax(hi.x, fx), std::fmax(hi.y, fy)};
  }
  // The larger extent sets the side, so the crop is square whatever the face's shape.
  const float size = crop_scale * std::max(hi.x - lo.x, hi.y - lo.y);
  const FacePoint c1{(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f};
  // The shift follows the face axis, not the photo's. Extent 200 at scale 2.3 gives side 460, and
  // a shift of -0.125 moves the centre 57.5 pixels from the mouth towards the eyes.
  const float along = c1.y + vertical_shift * size;
  // The box centre was measured in face axes from the mean point, so it is turned back into photo
  // coordinates here.
  return FaceAnchor{centre0.x + ux.x * c1.x + uy.x * along, centre0.y + ux.y * c1.x + uy.y * along, size, size, angle};
}

Matrix3 crop_to_matrix(FacePoint centre, float size, uint32_t dsize, float angle) {
  const float side = static_cast<float>(dsize);
  const float s = side / size;
  const float h = side / 2.0f;
  const float c = std::cos(angle);
  const float sn = std::sin(angle);
  // The offsets send `centre` to the middle of the crop: with dsize 512, size 256, angle 0 and
  // centre (300, 200) the scale is 2, the offsets are -344 and -144, and the centre lands on (256,
  // 256). The size must not be 0. The rows match the ux and uy axes of the anchor for its angle.
  return {s * c,   s * sn, h - s * (c * centre.x + sn * centre.y),
          -s * sn, s * c,  h - s * (-sn * centre.x + c * centre.y),
          0,       0,      1};
}

Matrix3 invert_matrix3_or_identity(const Matrix3& m) {
  const float c00 = m[4] * m[8] - m[5] * m[7];
  const float c01 = m[5] * m[6] - m[3] * m[8];
  const float c02 = m[3] * m[7] - m[4] * m[6];
  const float det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  // Written as a negated comparison so that a NaN determinant also yields the identity.
  if (!(std::fabs(det) >= 1e-12f)) return kIdentityMatrix3;
  return {c00 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
          c01 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
          c02 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

std::expected<CropTransform, EngineError> lp_crop_matrix(const Rgb8Image& photo, FacePoint centre, float size,
                                                         uint32_t dsize, float angle) {
  const Matrix3 to_crop = crop_to_matrix(centre, size, dsize, angle);
  // The warp takes the upper two rows; the third is 0, 0, 1 for this matrix and carries nothing
  // more.
  auto crop =
      warp_affine_rgb(photo, AffineMatrix{to_crop[0], to_crop[1], to_crop[2], to_crop[3], to_crop[4], to_crop[5]},
                      dsize, dsize, {0, 0, 0});
  if (!crop) return std::unexpected(std::move(crop.error()));
  return CropTransform{std::move(*crop), to_crop, invert_matrix3_or_identity(to_crop)};
}

float clamp_crop_scale(float crop_scale) {
  // Checked before clamping, so an infinite scale gives the default and not an end of the range.
  if (!std::isfinite(crop_scale)) return kDefaultCropScale;
  return std::min(std::max(crop_scale, kMinCropScale), kMaxCropScale);
}

float crop_scale_from_replace_range(float replace_range) {
  if (!std::isfinite(replace_range)) return kDefaultCropScale;
  // A range of 50 is read as a percentage and gives 1.5 + 0.65 = 2.15, and 100 or more gives 2.8.
  // Values up to 10 are scales already, so 3 is only clamped to 2.8.
  const float value =
      replace_range > 10.0f ? kMinCropScale + 1.3f * std::min(1.0f, replace_range / 100.0f) : replace_range;
  return std::max(clamp_crop_scale(value), kMinCropScale);
}

}  // namespace engine
