/*
 * Draws the eye outlines of both faces into one binary plane, grows a copy of it twice and blurs
 * that into a feathered float mask. The donor's outlines first pass through the eye-line mapping,
 * so that both faces share one space. In the final pass the hard shapes force 1, the grown plane
 * limits where the mask may exceed 0, and the blur supplies the values between.
 */
#include "optimal_group_photo/fast_fusion/eye_mask_512.h"

#include <cmath>

#include "optimal_group_photo/fast_fusion/eye_line_similarity.h"
#include "optimal_group_photo/fast_fusion/plane_filters_512.h"
#include "optimal_group_photo/fast_fusion/polygon_fill_512.h"

namespace engine {
namespace {

constexpr std::array<size_t, 16> kMeshEyeOutline1{362, 382, 381, 380, 374, 373, 390, 249,
                                                  263, 466, 388, 387, 386, 385, 384, 398};
constexpr std::array<size_t, 16> kMeshEyeOutline2{33,  7,   163, 144, 145, 153, 154, 155,
                                                  133, 173, 157, 158, 159, 160, 161, 246};

struct EyeOutlines {
  std::vector<FacePoint> first, second;
};

// Without a mapping the points come back in their own coordinates and are still drawn.
std::vector<FacePoint> mapped(std::vector<FacePoint> points, const std::optional<EyeLineMapping>& mapping) {
  if (mapping) {
    for (FacePoint& p : points) p = mapping->apply(p);
  }
  return points;
}

void fill_if_polygon(BinaryPlane512& grid, const std::vector<FacePoint>& points) {
  if (points.size() > 2) fill_polygon_512(grid, points);
}

float centroid_distance(const EyeOutlines& eyes) {
  const FacePoint a = points_mean(eyes.first), b = points_mean(eyes.second);
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The cast saturates before the limits apply, so a huge value ends at `high` and NaN, cast to 0,
// at `low`.
int radius_from(float value, int low, int high) {
  const int r = saturate_cast<int>(std::round(value));
  return r < low ? low : (r > high ? high : r);
}

}  // namespace

// A distance of 100 gives 11, 5 and 7; a very small one gives the minimums 7, 3 and 5.
std::array<int, 3> eye_mask_radii(float eye_distance) {
  return {radius_from(0.11f * eye_distance, 7, 22), radius_from(0.05f * eye_distance, 3, 12),
          radius_from(0.072f * eye_distance, 5, 16)};
}

void build_eye_mask_512_into(MaskPlane512& out, Landmarks106 other_landmarks, Landmarks106 mask_landmarks,
                             std::optional<std::span<const FacePoint>> mask_mesh,
                             std::optional<std::span<const FacePoint>> other_mesh) {
  const std::optional<EyeLineMapping> mapping = eye_line_similarity(mask_landmarks, other_landmarks);
  EyeOutlines own, other;
  // The two sources are never mixed: one missing mesh sends both faces back to the ten-point
  // landmark contours.
  if (mask_mesh && other_mesh) {
    own = {pick_points_by_table(*mask_mesh, kMeshEyeOutline1), pick_points_by_table(*mask_mesh, kMeshEyeOutline2)};
    other = {pick_points_by_table(*other_mesh, kMeshEyeOutline1), pick_points_by_table(*other_mesh, kMeshEyeOutline2)};
  } else {
    own = {landmark_range(mask_landmarks, 33, 42), landmark_range(mask_landmarks, 87, 96)};
    other = {landmark_range(other_landmarks, 33, 42), landmark_range(other_landmarks, 87, 96)};
  }
  BinaryPlane512 shapes(kFaceSpacePixels, 0);
  fill_if_polygon(shapes, own.first);
  fill_if_polygon(shapes, mapped(other.first, mapping));
  fill_if_polygon(shapes, own.second);
  fill_if_polygon(shapes, mapped(other.second, mapping));

  // Measured on the mask face alone, already in the mask's space, so the donor's size has no
  // influence on the radii.
  const auto [r1, r2, r3] = eye_mask_radii(centroid_distance(own));
  // The hard shapes and their growth are 0/1 planes kept as bytes, and the feathered plane is written into the
  // result: each new 1 MB plane costs more in page faults than a filter.
  BinaryPlane512 grown = shapes;
  dilate_binary_plane_512_in_place(grown, r1);
  dilate_binary_plane_512_in_place(grown, r2);
  // The loop below indexes `out` without sizing it, so it relies on this call leaving a full plane
  // there.
  box_blur_binary_plane_512(grown, r3, out);
  for (size_t i = 0; i < kFaceSpacePixels; ++i) {
    // Blurring can lower values just inside the outlines; setting them to 1 keeps the eyes fully
    // covered.
    if (shapes[i] != 0) {
      out[i] = 1.0f;
    } else {
      // The blur spreads past the grown area, and cutting it off there bounds the mask's reach.
      out[i] = grown[i] != 0 ? clamp_unit(out[i]) : 0.0f;
    }
  }
}

MaskPlane512 build_eye_mask_512(Landmarks106 other_landmarks, Landmarks106 mask_landmarks,
                                std::optional<std::span<const FacePoint>> mask_mesh,
                                std::optional<std::span<const FacePoint>> other_mesh) {
  MaskPlane512 out;
  build_eye_mask_512_into(out, other_landmarks, mask_landmarks, mask_mesh, other_mesh);
  return out;
}

}  // namespace engine
