// The soft mask of the faces (parsing classes 1–8 and 10–13, widened and softened) that body steps leave
// alone, and the body mask: the skin outside it, thresholded and softened.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/float_grid.h"
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine {

inline constexpr std::array<uint32_t, 12> kFaceProtectClasses{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};

// A height × width mask, zero outside the faces' region; absent when no face has a usable affine and one
// of the classes, or when that region lies outside the image.
std::optional<FloatGrid> face_protect_mask(std::span<const RetouchFace> faces, uint32_t width, uint32_t height);

// The region (x0, y0, roi_w × roi_h) of the maximum over every face's classes of the nearest face-space
// sample, 0 where none lands in the face square.
FloatGrid expand_combine_cpu(std::span<const FaceParsingEntry* const> faces, std::span<const uint32_t> classes,
                             int32_t x0, int32_t y0, uint32_t roiWidth, uint32_t roiHeight);

// The skin without the protected faces: max(0, (1 − min(p, 1)) × s); the skin itself without a protect
// mask. Both grids have one shape.
FloatGrid body_skin_mask(const std::optional<FloatGrid>& protect, const FloatGrid& skin);

// body_skin_mask with values below 0.2 dropped, then a Gaussian of size 15.
FloatGrid blur_mask(const std::optional<FloatGrid>& protect, const FloatGrid& skin);

}  // namespace engine
