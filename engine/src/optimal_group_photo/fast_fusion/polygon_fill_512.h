// Filling polygons and convex hulls into a 512 × 512 mask plane (values set to 1), and the point picking
// and scaling that prepares them.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// Even-odd rule at the pixel centres of the vertices' bounding box, the polygon closed from the last
// vertex to the first.
void fill_polygon_512(MaskPlane512& grid, std::span<const FacePoint> points);
void fill_polygon_512(BinaryPlane512& grid, std::span<const FacePoint> points);

// Monotone-chain hull of the points (those within 0.001 in both coordinates of the last kept one count
// once, collinear ones are dropped); fewer than 3 hull points fill nothing.
void fill_convex_hull_512(MaskPlane512& grid, std::span<const FacePoint> points);
void fill_convex_hull_512(BinaryPlane512& grid, std::span<const FacePoint> points);

// About the points' mean: x scaled by sx; y scaled by sy below the mean and by 1.06 above it.
std::vector<FacePoint> scale_polygon_about_centroid(std::span<const FacePoint> points, float sx, float sy);

// points[i] for each index of the table in order; an index beyond the list is skipped.
std::vector<FacePoint> pick_points_by_table(std::span<const FacePoint> points, std::span<const size_t> table);

// points[first] … points[last].
std::vector<FacePoint> landmark_range(Landmarks106 points, size_t first, size_t last);

FacePoint points_mean(std::span<const FacePoint> points);

}  // namespace engine
