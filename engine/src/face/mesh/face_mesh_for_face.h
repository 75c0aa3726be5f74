// The face-mesh landmarks of one detected face, in whatever frame the caller's projective transform
// leads the photo's pixels to.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "face/alignment/affine_transform.h"
#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"

namespace engine {

// 3 × 3, row-major: X = h00·x + h01·y + h02, Y = h10·x + h11·y + h12, W = h20·x + h21·y + h22.
using Homography = std::array<float, 9>;

// The point through `h`, divided by W unless |W| is 1e-8 or less.
FacePoint apply_homography(const Homography& h, FacePoint point);

// The face aligned to a 256 × 256 frontal crop, its 478 face-mesh points mapped back into the photo and
// then through `h`. Nothing when the "face_mesh" model is not loaded, the face has no usable key points
// or the run fails; these causes are not logged.
std::optional<std::vector<FacePoint>> face_mesh_for_face(const Rgb8Image& image, const DetectedFace& face,
                                                         const Homography& h);

}  // namespace engine
