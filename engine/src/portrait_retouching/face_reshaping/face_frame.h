// The measures of one face taken once from its 106 landmarks and shared by the outline push points and
// the length bands.
#pragma once

#include <span>

#include "portrait_retouching/face_reshaping/warp_point.h"

namespace engine {

struct FaceFrame {
  float half_width = 0.0f;  // Hw: half the distance between the contour's sides
  float scale = 0.0f;       // S = max(Hw, eye distance)
  float base_radius = 0.0f; // R0 = 0.4 S
  float offset = 0.0f;      // OFF = 0.03 S
  WarpPoint centre;         // C = (L35 + L93 + L80) / 3
  WarpPoint eye_mid;        // M = (L35 + L93) / 2
  WarpPoint axis;           // u: unit vector from the chin toward M
  float axis_length = 0.0f; // |M − L0|
};

FaceFrame measure_face_frame(std::span<const WarpPoint> landmarks);

}  // namespace engine
