// The five-point template of the 112 × 112 recognition face, in the detector's key-point order.
#pragma once

#include "face/alignment/affine_transform.h"

namespace engine {

inline constexpr FivePointTemplate kArcFaceTemplate112{{
    {38.2946f, 51.6963f},  // left eye
    {73.5318f, 51.5014f},  // right eye
    {56.0252f, 71.7366f},  // nose
    {41.5493f, 92.3655f},  // left mouth corner
    {70.7299f, 92.2041f},  // right mouth corner
}};

// The template for a side × side crop: every coordinate times side / 112.
inline FivePointTemplate arcface_template_for(uint32_t side) {
  const float factor = static_cast<float>(side) / 112.0f;
  FivePointTemplate scaled = kArcFaceTemplate112;
  for (FacePoint& point : scaled) point = {point.x * factor, point.y * factor};
  return scaled;
}

}  // namespace engine
