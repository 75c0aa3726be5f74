/*
 * Computes the displacement field of a list of push points, limited to the rectangle their discs
 * touch so that the work follows the warped area and not the image size. The points first give
 * that rectangle; an optional features mask is then cropped, dilated and softened over it, and
 * both go to the GPU gather or to the CPU routine. The rectangle, the protect grid and the field
 * share one origin and size, so the rectangle has to come first.
 */
#include "portrait_retouching/face_reshaping/face_warp_fields.h"

#include <algorithm>
#include <limits>

#include "gpu/gpu_context.h"
#include "portrait_retouching/face_reshaping/field_mask_filters.h"
#include "portrait_retouching/face_reshaping/push_point_field.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {
namespace {

// The union of the point discs plus one pixel, clipped to the image; none when nothing is left.
std::optional<FieldRegion> push_points_region(int32_t width, int32_t height, std::span<const PushPt> points) {
  // The limits start inverted, so the first point sets them. A point at cx = 100 with radius 20
  // spans 79 to 121.
  float minX = std::numeric_limits<float>::max();
  float minY = std::numeric_limits<float>::max();
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = std::numeric_limits<float>::lowest();
  for (const PushPt& p : points) {
    minX = std::min(minX, p.cx - p.radius - 1.0f);
    minY = std::min(minY, p.cy - p.radius - 1.0f);
    maxX = std::max(maxX, p.cx + p.radius + 1.0f);
    maxY = std::max(maxY, p.cy + p.radius + 1.0f);
  }
  // Both ends are inclusive pixel indices. A disc wholly left of the image, say maxX = -29, gives
  // x1 = -29 below x0 = 0 and is rejected before the unsigned sizes are formed.
  const int32_t x0 = saturating_i32(std::max(minX, 0.0f));
  const int32_t y0 = saturating_i32(std::max(minY, 0.0f));
  const int32_t x1 = saturating_i32(std::min(maxX, static_cast<float>(width - 1)));
  const int32_t y1 = saturating_i32(std::min(maxY, static_cast<float>(height - 1)));
  if (x1 < x0 || y1 < y0) return std::nullopt;
  return FieldRegion{x0, y0, static_cast<std::size_t>(x1 - x0 + 1), static_cast<std::size_t>(y1 - y0 + 1)};
}

// The features around the region, dilated by a disc and softened, cut to the region.
FloatGrid push_points_protect(const ClassMask& features, const FieldRegion& region) {
  // Three extra pixels on each side match the radius of the size 7 disc below, so a feature just
  // outside the region still spreads into it. At an image border the margin shrinks.
  const int32_t xs = std::max(region.x0 - 3, 0);
  const int32_t ys = std::max(region.y0 - 3, 0);
  const int32_t xe = std::min(region.x0 + static_cast<int32_t>(region.width) + 3, static_cast<int32_t>(features.image_width));
  const int32_t ye = std::min(region.y0 + static_cast<int32_t>(region.height) + 3, static_cast<int32_t>(features.image_height));
  FloatGrid window(static_cast<std::size_t>(ye - ys), static_cast<std::size_t>(xe - xs));
  for (std::size_t r = 0; r < window.rows; ++r)
    for (std::size_t c = 0; c < window.cols; ++c)
      window.at(r, c) = features.at(static_cast<std::size_t>(ys) + r, static_cast<std::size_t>(xs) + c);
  const FloatGrid dilated = disk_max_filter(window, 7);
  const FloatGridView cut(dilated.values.data() + static_cast<std::size_t>(region.y0 - ys) * dilated.cols +
                              static_cast<std::size_t>(region.x0 - xs),
                          region.height, region.width, static_cast<std::ptrdiff_t>(dilated.cols), 1);
  // Blurring follows the cut, so its clamped edges are those of the region.
  return gaussian_blur_field(to_dense_grid(cut), 21);
}

}  // namespace

std::optional<DisplacementField> gpu_face_warp_fields(int32_t width, int32_t height, std::span<const PushPt> points,
                                                      const ClassMask* features) {
  if (points.empty() || width <= 0 || height <= 0) return std::nullopt;
  const auto region = push_points_region(width, height, points);
  if (!region) return std::nullopt;
  std::optional<FloatGrid> protect;
  // The crop indexes the mask with image coordinates, so the sizes must match; a mask of another
  // size is ignored and the field goes unprotected.
  if (features && features->image_height == static_cast<std::size_t>(height) &&
      features->image_width == static_cast<std::size_t>(width))
    protect = push_points_protect(*features, *region);
  const FloatGrid* protectMask = protect ? &*protect : nullptr;
  if (gpu_context_available()) {
    auto gathered = gpu_push_point_gather(points, region->x0, region->y0, static_cast<uint32_t>(region->width),
                                          static_cast<uint32_t>(region->height), protectMask);
    if (gathered && gathered->dx.size() == region->width * region->height) return std::move(*gathered);
  }
  return push_point_field(points, *region, protectMask);
}

}  // namespace engine
