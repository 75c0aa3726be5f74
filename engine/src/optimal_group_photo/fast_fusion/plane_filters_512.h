// Square filters over 512 × 512 planes with repeated edges, as a row pass then a column pass; each pass
// writes a new plane, in coarse tasks on the data-parallel pool. Each costs a few steps a pixel whatever
// the radius.
#pragma once

#include <span>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// (2r + 1)² maximum; values below 0 count as 0 and NaN samples are ignored.
MaskPlane512 dilate_plane_512(std::span<const float> plane, int radius);
// (2r + 1)² minimum; values above 1 count as 1 and NaN samples are ignored.
MaskPlane512 erode_plane_512(std::span<const float> plane, int radius);
// (2r + 1)² mean; a plane holding NaN or infinities sums each window in single precision in tap order.
MaskPlane512 box_blur_plane_512(std::span<const float> plane, int radius);

// The grow and shrink over a binary plane, written back into it.
void dilate_binary_plane_512_in_place(BinaryPlane512& plane, int radius);
void erode_binary_plane_512_in_place(BinaryPlane512& plane, int radius);
// The mean of a binary plane written into `out` (resized to kFaceSpacePixels values, its memory reused): the
// same values as box_blur_plane_512 of the plane as floats.
void box_blur_binary_plane_512(const BinaryPlane512& plane, int radius, MaskPlane512& out);

// The same filters over a plane of kFaceSpacePixels values, written back into it.
void dilate_plane_512_in_place(MaskPlane512& plane, int radius);
void erode_plane_512_in_place(MaskPlane512& plane, int radius);
void box_blur_plane_512_in_place(MaskPlane512& plane, int radius);

}  // namespace engine
