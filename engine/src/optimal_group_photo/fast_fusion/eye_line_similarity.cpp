/*
 * Treats each face's eye line, from first to second anchor, as a complex number and divides O's by
 * M's, which yields rotation and scale as one value s. The mapping keeps 1 / s and both first
 * anchors, so applying it is one complex multiplication between two shifts and puts O's first
 * anchor on M's.
 */
#include "optimal_group_photo/fast_fusion/eye_line_similarity.h"

#include <array>

namespace engine {
namespace {

FacePoint mean_of_four(Landmarks106 landmarks, const std::array<size_t, 4>& indices) {
  float x = 0, y = 0;
  for (size_t i : indices) {
    x += landmarks[i].x;
    y += landmarks[i].y;
  }
  return {x / 4, y / 4};
}

}  // namespace

void EyeLineMapping::apply(double x, double y, double& out_x, double& out_y) const {
  const double dx = x - a_o_x;
  const double dy = y - a_o_y;
  out_x = dx * inv_s_re - dy * inv_s_im + a_m_x;
  out_y = dx * inv_s_im + dy * inv_s_re + a_m_y;
}

FacePoint EyeLineMapping::apply(FacePoint p) const {
  double x = 0, y = 0;
  apply(p.x, p.y, x, y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

FacePoint first_eye_anchor(Landmarks106 landmarks) { return mean_of_four(landmarks, {33, 35, 39, 40}); }
FacePoint second_eye_anchor(Landmarks106 landmarks) { return mean_of_four(landmarks, {87, 89, 93, 94}); }

std::optional<EyeLineMapping> eye_line_similarity(Landmarks106 face_m, Landmarks106 face_o) {
  const FacePoint a_m = first_eye_anchor(face_m), b_m = second_eye_anchor(face_m);
  const FacePoint a_o = first_eye_anchor(face_o), b_o = second_eye_anchor(face_o);
  const double vm_re = double(b_m.x) - a_m.x, vm_im = double(b_m.y) - a_m.y;
  const double vo_re = double(b_o.x) - a_o.x, vo_im = double(b_o.y) - a_o.y;
  const double vm_norm = vm_re * vm_re + vm_im * vm_im;
  // Written as a negated comparison so that NaN landmarks also end here, before the division.
  if (!(vm_norm >= 1.0)) return std::nullopt;
  // s = v_o / v_m
  const double s_re = (vo_re * vm_re + vo_im * vm_im) / vm_norm;
  const double s_im = (vo_im * vm_re - vo_re * vm_im) / vm_norm;
  const double s_norm = s_re * s_re + s_im * s_im;
  if (!(s_norm >= 1e-6)) return std::nullopt;
  // 1 / s is the conjugate of s over its squared length. Eye lines of (100, 0) in M and (200, 0)
  // in O give s = 2, so O's offsets are halved.
  return EyeLineMapping{a_o.x, a_o.y, a_m.x, a_m.y, s_re / s_norm, -s_im / s_norm};
}

}  // namespace engine
