// What one face keeps between renders: its crop, the crop with flaws removed, its eyes and face-mesh points.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/eyes/eye_region_masks.h"
#include "image/rgb8_image.h"

namespace engine {

struct FaceCache {
  // The face box grown to a square of 1.6 times its longer side about its centre, clipped to the image.
  Rgb8Image roi_rgb;
  uint32_t roi_x0 = 0;
  uint32_t roi_y0 = 0;
  // Same size as roi_rgb; only when the flaw removal changed some byte.
  std::optional<Rgb8Image> roi_flaw_removed;
  // Both present or both absent.
  std::optional<EyeRegionMasks> first_eye;
  std::optional<EyeRegionMasks> second_eye;
  // The 478 face-mesh points in image pixels; present only when both eyes were built.
  std::optional<std::vector<FacePoint>> face_mesh_points;
};

}  // namespace engine
