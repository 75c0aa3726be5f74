// The grading looks the colour-grading benchmarks time.
#pragma once

#include "portrait_retouching/params/retouch_params.h"

namespace bench {

// Exposure, contrast, highlights/shadows, a point curve, HSL, one wheel, sharpening and noise reduction.
inline engine::RetouchParams typical_grading_look() {
  engine::RetouchParams p;
  p.exposure = 0.3f;
  p.contrast = 0.2f;
  p.highlights = -0.4f;
  p.shadows = 0.3f;
  p.curve_rgb_points = {{0.0f, 0.0f}, {0.25f, 0.22f}, {0.75f, 0.8f}, {1.0f, 1.0f}};
  p.hsl_orange_sat = -0.2f;
  p.hsl_blue_hue = 0.3f;
  p.cg_shadow_hue = 220.0f;
  p.cg_shadow_sat = 0.3f;
  p.sharpen_amount = 0.5f;
  p.noise_reduction = 0.4f;
  return p;
}

// The typical look with dehaze, vibrance, clarity, colour noise reduction, grain and a vignette added.
inline engine::RetouchParams full_grading_look() {
  engine::RetouchParams p = typical_grading_look();
  p.dehaze = 0.15f;
  p.vibrance = 0.2f;
  p.clarity = 0.2f;
  p.color_noise_reduction = 0.3f;
  p.grain_amount = 0.1f;
  p.lens_vignette = -0.3f;
  return p;
}

}  // namespace bench
