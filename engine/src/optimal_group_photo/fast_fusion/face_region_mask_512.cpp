/*
 * Rasterises a face by filling one outer polygon and then adding the feature hulls to the same
 * grid. The outer polygon is the face contour pulled towards its mean, followed by an arc that
 * leads from the last temple over the forehead back to the first. The arc must therefore be
 * appended after the contour, in that direction, or the outline would cross itself.
 */
#include "optimal_group_photo/fast_fusion/face_region_mask_512.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "optimal_group_photo/fast_fusion/point_bounds.h"
#include "optimal_group_photo/fast_fusion/polygon_fill_512.h"

namespace engine {
namespace {

// The contour walked around the face, starting and ending at the two temples.
constexpr std::array<size_t, 33> kFaceContourOrder{1,  9,  10, 11, 12, 13, 14, 15, 16, 2,  3,  4,  5,  6,  7,  8, 0,
                                                   24, 23, 22, 21, 20, 19, 18, 32, 31, 30, 29, 28, 27, 26, 25, 17};

// Covers the landmarks from `first` to `last`, both included; sx and sy scale them about their
// centroid before the hull is filled.
struct FeatureHull {
  size_t first, last;
  float sx, sy;  // 1, 1 leaves the hull as it is
};

constexpr std::array<FeatureHull, 6> kFeatureHulls{{{43, 51, 1.1f, 1.06f},
                                                    {97, 105, 1.1f, 1.06f},
                                                    {33, 42, 1.0f, 1.0f},
                                                    {87, 96, 1.0f, 1.0f},
                                                    {72, 86, 1.0f, 1.0f},
                                                    {52, 71, 1.08f, 1.2f}}};

std::vector<FacePoint> pulled_contour(Landmarks106 landmarks) {
  const std::vector<FacePoint> contour = pick_points_by_table(landmarks, kFaceContourOrder);
  const FacePoint c = points_mean(contour);
  float max_y = contour[0].y;
  for (const FacePoint& p : contour) max_y = std::max(max_y, p.y);
  const float reach = max_y - c.y;
  // The floor of 1 avoids dividing by zero for a flat contour.
  const float h0 = reach > 1.0f ? reach : 1.0f;
  std::vector<FacePoint> pulled;
  for (const FacePoint& p : contour) {
    // Points at or above the mean move 5% towards it, lower ones up to 19% at the lowest point.
    // With the mean at y 200 and the lowest point at 400, a point at 300 moves 0.05 + 0.14 · 0.5 =
    // 12%.
    const float f = p.y <= c.y ? 0.05f : 0.05f + 0.14f * clamp_unit((p.y - c.y) / h0);
    pulled.push_back({p.x + (c.x - p.x) * f, p.y + (c.y - p.y) * f});
  }
  return pulled;
}

void append_forehead_arc(std::vector<FacePoint>& polygon) {
  const PointBounds<FacePoint> b = point_bounds(std::span<const FacePoint>(polygon));
  // y grows downwards, so the top lies 45% of the contour's height above it, but not beyond the
  // plane's edge: a contour from y 200 to 400 gives 110.
  const float top = std::max(0.0f, b.min_y - 0.45f * std::max(b.max_y - b.min_y, 1.0f));
  // Both ends are copies because the push_back calls below may move the vector's memory.
  const FacePoint p = polygon.front();
  const FacePoint q = polygon.back();
  const FacePoint m{(p.x + q.x) / 2, (p.y + q.y) / 2};
  const float rx = (q.x - p.x) / 2;
  const float ry = std::max(m.y - top, 1.0f);
  // Runs from 10 to 170 degrees in steps of 10; 0 and 180 would repeat the x of q and p. As rx is
  // measured from p to q, the arc starts on q's side, where the contour ended.
  for (int k = 1; k <= 17; ++k) {
    const float theta = static_cast<float>(k) * std::numbers::pi_v<float> / 18.0f;
    polygon.push_back({m.x + rx * std::cos(theta), m.y - ry * std::sin(theta)});
  }
}

}  // namespace

void fill_feature_hulls_512(BinaryPlane512& grid, Landmarks106 landmarks) {
  for (const FeatureHull& hull : kFeatureHulls) {
    std::vector<FacePoint> points = landmark_range(landmarks, hull.first, hull.last);
    if (hull.sx != 1.0f || hull.sy != 1.0f) points = scale_polygon_about_centroid(points, hull.sx, hull.sy);
    fill_convex_hull_512(grid, points);
  }
}

BinaryPlane512 face_region_binary_512(Landmarks106 landmarks) {
  BinaryPlane512 grid(kFaceSpacePixels, 0);
  std::vector<FacePoint> polygon = pulled_contour(landmarks);
  append_forehead_arc(polygon);
  fill_polygon_512(grid, polygon);
  // Comes on top of the polygon so that a brow or mouth corner left outside by the pulled contour
  // still belongs to the region.
  fill_feature_hulls_512(grid, landmarks);
  return grid;
}

MaskPlane512 face_region_mask_512(Landmarks106 landmarks) {
  const BinaryPlane512 region = face_region_binary_512(landmarks);
  return MaskPlane512(region.begin(), region.end());
}

}  // namespace engine
