// Square filters over 512 × 512 planes with repeated edges, as a row pass then a column pass; each pass
// writes a new plane, one row per task on the data-parallel pool.
#pragma once

#include <span>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// (2r + 1)² maximum; values below 0 count as 0 and NaN samples are ignored.
MaskPlane512 dilate_plane_512(std::span<const float> plane, int radius);
// (2r + 1)² minimum; values above 1 count as 1 and NaN samples are ignored.
MaskPlane512 erode_plane_512(std::span<const float> plane, int radius);
// (2r + 1)² mean, summed in single precision in tap order.
MaskPlane512 box_blur_plane_512(std::span<const float> plane, int radius);

}  // namespace engine
