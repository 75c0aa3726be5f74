// The two eye centres the brow and eye fields share, so both settle which parsing class is which eye the
// same way.
#pragma once

#include <cstdint>
#include <span>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/warp_point.h"

namespace engine {

struct EyeCentres {
  WarpPoint first;   // the eye of landmarks 33 … 42
  WarpPoint second;  // the eye of landmarks 87 … 96
};

// The weighted centroids of the eye classes 4 and 5 when both are of image size and carry weight: the
// first eye is the class whose centroid lies nearer the centre of landmarks 33 … 42, whatever the parsing
// model's labels. Otherwise the mean of landmarks 33, 35, 39, 40 and of 87, 89, 93, 94.
EyeCentres face_eye_centres(const FaceClassMap* classes, std::span<const WarpPoint> landmarks, uint32_t width,
                            uint32_t height);

}  // namespace engine
