// The first colour step of grading: camera calibration (the sRGB primaries moved in hue and saturation,
// a green-magenta tint of the shadows). Linear ProPhoto pixels in and out.
#pragma once

#include <array>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

struct CalibrationValues {
  float shadow_tint = 0.0f;
  float red_hue = 0.0f;
  float red_sat = 0.0f;
  float green_hue = 0.0f;
  float green_sat = 0.0f;
  float blue_hue = 0.0f;
  float blue_sat = 0.0f;
};

struct CalibrationMatrix {
  bool present = false;
  Matrix3f matrix{};  // row-major, acting on linear ProPhoto
};

CalibrationValues calibration_values(const RetouchParams& params);
// At least one value of magnitude 1e-5 or more.
bool calibration_active(const CalibrationValues& values);
// Present for every input within -1..1; a singular primaries matrix (values far outside) gives none,
// which callers read as the identity. The shadow tint is not part of it.
CalibrationMatrix calibration_matrix(const CalibrationValues& values);
// The matrix (negatives floored at 0), then the shadow tint, on a copy.
WorkingRgb apply_calibration(const WorkingRgb& image, const CalibrationValues& values);

}  // namespace engine
