// The hard region of a face in the 512 face space: the pulled-in contour closed by a forehead arc, plus the
// hulls of brows, eyes, nose and mouth.
#pragma once

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// Adds the feature hulls (brows and mouth widened) to the grid.
void fill_feature_hulls_512(BinaryPlane512& grid, Landmarks106 landmarks);

BinaryPlane512 face_region_binary_512(Landmarks106 landmarks);
// The same region as a plane of 0 and 1.
MaskPlane512 face_region_mask_512(Landmarks106 landmarks);

}  // namespace engine
