// What the face-parsing classes of one face tell the face field before any push point is made: the
// traced outline of the face skin and the mask of the features to keep still.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/float_grid.h"
#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/warp_point.h"

namespace engine {

// The longest boundary trace of the closed class-1 region (traced on the class's own grid), kept between a tenth of the eye-to-chin
// height above the eyes and below the chin; none without class 1 or with fewer than 11 points left.
std::optional<std::vector<WarpPoint>> trace_face_contour(const FaceClassMap* classes, std::span<const WarpPoint> landmarks);

// 1.0 where any of the classes 2 … 6 of image size is above 0.5, held over the windows of those classes;
// none when no such class or no such pixel.
std::optional<ClassMask> face_feature_mask(const FaceClassMap* classes, uint32_t width, uint32_t height);

}  // namespace engine
