// Reshaping a donor face onto another face's landmark geometry: a Delaunay mesh over the canvas face's
// contour, brows, nose and crop border, each canvas triangle filled from its source triangle.
#pragma once

#include "image/rgb8_image.h"
#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// A copy of the canvas in which every pixel covered by a triangle whose source position lies inside the
// source (within its 1.001 margin) is the bilinear source sample there. Eyes and mouth are carried along.
Rgb8Image warp_by_landmark_triangles(const Rgb8Image& source, const Rgb8Image& canvas,
                                     Landmarks106 source_landmarks, Landmarks106 canvas_landmarks);

}  // namespace engine
