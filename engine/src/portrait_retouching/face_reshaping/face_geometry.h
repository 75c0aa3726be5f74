// Measurements of landmark chains and soft masks that place the face fields: contour normals, a mask's
// principal axis and extent, the arch of a brow-like mask, and rotated Gaussian windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "image/float_grid.h"
#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/warp_point.h"

namespace engine {

using LandmarkChain = std::array<uint8_t, 17>;

struct MaskAxis {
  WarpPoint centre;
  WarpPoint axis;    // unit direction of the largest spread
  WarpPoint normal;  // (−axis.y, axis.x)
  float spread = 0.0f;
};

// From start to start + length × axis.
struct AxisSpan {
  WarpPoint start;
  float length = 0.0f;
};

inline constexpr std::size_t kArchBins = 64;

// The chain's unit normal at landmark k, on the side of the reference point; a k outside the chain uses
// the chain's first position.
WarpPoint contour_normal(std::span<const WarpPoint> landmarks, const LandmarkChain& chain, uint8_t k, WarpPoint reference);

// The centroid of the elements above 0.02 weighted by their values (whole image column and row indices);
// none when their weight is under 0.001.
std::optional<WarpPoint> mask_weighted_centroid(const ClassMask& mask);

// Weighted centroid, main direction and spread (at least 6) of the elements above 0.02 of a full-image
// mask; none when their weight is under 0.001.
std::optional<MaskAxis> mask_principal_axis(const ClassMask& mask);

// Where the elements of at least 0.05 of a region crop begin and end along the axis, widened by 3 % on
// each side; centre ± g along the axis when they span 2 pixels or less.
AxisSpan mask_extent_along_axis(const FloatGrid& crop, int32_t x0, int32_t y0, WarpPoint centre, WarpPoint axis, float g);

// A hump of 64 samples, 0 at both ends and 1 where the crop's mid-line strays most from its chord, along
// the span origin + [0, length] × axis, offsets measured along `cross`.
std::array<float, kArchBins> mask_arch_profile(const FloatGrid& crop, int32_t x0, int32_t y0, WarpPoint origin,
                                               WarpPoint axis, WarpPoint cross, float length);

// exp(−½ (u² + v²)) at each pixel centre of the region, with u and v the offsets from the centre along the
// two axes over max(σ, 1).
FloatGrid rotated_gaussian_map(std::size_t rows, std::size_t cols, int32_t x0, int32_t y0, WarpPoint centre,
                               float sigma1, float sigma2, WarpPoint axis1, WarpPoint axis2);

}  // namespace engine
