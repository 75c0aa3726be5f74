// The airlight (haze brightness) that dehaze needs: the colour steps ahead of dehaze on a reduced copy,
// then the mean luminance of its brightest dark-channel pixels.
#pragma once

#include <functional>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// The two colour steps that precede dehaze in grading, handed in by the pipeline so that the airlight
// sees the image exactly as the dehaze step will.
struct ColourStepsBeforeDehaze {
  // The calibration matrix and shadow tint on a whole image.
  std::function<WorkingRgb(const WorkingRgb& image, const RetouchParams& params)> calibrate;
  // One pixel through the white balance, temperature and tint in −1..1.
  std::function<Rgb3f(Rgb3f pixel, float temperature, float tint)> white_balance;
};

// 0.2..1; 1 for an empty image.
float dehaze_params(const WorkingRgb& image, const RetouchParams& params, const ColourStepsBeforeDehaze& steps);

// The estimate on an image already reduced and colour-corrected, exposure gain applied per pixel.
float dehaze_airlight(const WorkingRgb& reduced, float exposure_gain);

}  // namespace engine
