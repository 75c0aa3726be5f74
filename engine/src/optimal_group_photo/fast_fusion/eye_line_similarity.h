// The similarity that carries one face's eye line onto another's (rotation, uniform scale, shift).
#pragma once

#include <optional>

#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

// z ↦ (z − a_o) / s + a_m, in double precision, s read as a complex number.
struct EyeLineMapping {
  double a_o_x, a_o_y, a_m_x, a_m_y;
  double inv_s_re, inv_s_im;  // 1 / s

  void apply(double x, double y, double& out_x, double& out_y) const;
  FacePoint apply(FacePoint p) const;
};

// Eye anchors: means of points 33, 35, 39, 40 and of 87, 89, 93, 94.
FacePoint first_eye_anchor(Landmarks106 landmarks);
FacePoint second_eye_anchor(Landmarks106 landmarks);

// Maps face O's points into face M's space; nothing when M's eye line is shorter than 1 or the scale
// ratio's square is below 1e-6.
std::optional<EyeLineMapping> eye_line_similarity(Landmarks106 face_m, Landmarks106 face_o);

}  // namespace engine
