// The first step of the tone block: exposure, dehaze, brightness, contrast and blacks/whites in one pass
// over the linear image, written as three planes of perceptually encoded values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_formulas.h"
#include "portrait_retouching/color_grading/grading_gamma.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// Three planes of width × height encoded values, row-major; the tone block's steps continue on them.
struct EncodedPlanes {
  std::vector<float> r;
  std::vector<float> g;
  std::vector<float> b;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Three such planes held elsewhere, `size` values each, as the steps after the tone pass read them.
struct EncodedPlaneView {
  const float* r = nullptr;
  const float* g = nullptr;
  const float* b = nullptr;
  std::size_t size = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  EncodedPlaneView(const float* red, const float* green, const float* blue, uint32_t w, uint32_t h)
      : r(red), g(green), b(blue), size(std::size_t{w} * h), width(w), height(h) {}
  // NOLINTNEXTLINE(google-explicit-constructor): planes are read wherever a view is.
  EncodedPlaneView(const EncodedPlanes& planes)
      : r(planes.r.data()), g(planes.g.data()), b(planes.b.data()), size(planes.r.size()), width(planes.width),
        height(planes.height) {}
};

// Where the tone pass writes: three planes of the image's pixel count, each value written.
struct EncodedPlaneTargets {
  float* r = nullptr;
  float* g = nullptr;
  float* b = nullptr;
};

// The values prepared once per call.
struct TonePassSettings {
  bool exposure_on = false;
  float exposure_gain = 1.0f;
  bool dehaze_on = false;
  bool dehaze_positive = false;
  float airlight = 1.0f;
  float k_pos = 0.0f;
  float k_warm = 0.0f;
  float k_veil = 0.0f;
  bool brightness_on = false;
  float brightness_amount = 0.0f;
  bool brightness_keeps_lab_chroma = false;  // the GPU's formula
  bool contrast_on = false;
  float contrast_exponent = 1.0f;
  std::optional<GammaTable> contrast_power;  // x^contrast_exponent, built when contrast is on
  bool blacks_whites_on = false;
  float whites = 0.0f;
  float blacks = 0.0f;
};

// airlight: the dehaze estimate when dehaze is active, else 1.
TonePassSettings tone_pass_settings(const RetouchParams& params, float airlight,
                                    GradingFormulas formulas = GradingFormulas::cpu);

// Reads only the input; every plane value is at least 0.
EncodedPlanes tone_pass(const WorkingRgb& image, const RetouchParams& params, float airlight,
                        GradingFormulas formulas = GradingFormulas::cpu);
// The same values written to `planes`, which may be fresh scratch: the rows first touch them in parallel.
void tone_pass_into(const WorkingRgb& image, const RetouchParams& params, float airlight, GradingFormulas formulas,
                    const EncodedPlaneTargets& planes);

// The steps of one pixel after exposure and dehaze, exposed for their tests: brightness on linear values,
// contrast on one encoded value, blacks/whites on an encoded triple. Brightness keeps the pixel's
// chromaticity, or with keep_lab_chroma its a* and b*.
Rgb3f tone_brightness(const Rgb3f& linear, float amount, bool keep_lab_chroma = false);
float tone_contrast(float encoded, const GammaTable& power);
Rgb3f tone_blacks_whites(const Rgb3f& encoded, float whites, float blacks);

}  // namespace engine
