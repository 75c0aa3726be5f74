// Pixel arithmetic of the colour passes: the HSL model applied to linear values, hue distance and the
// smoother step, so every pass reads colour the same way. Luminance and the zero clamp are the grading's.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "portrait_retouching/color_grading/grading_math.h"

namespace engine {

struct HslPixel {
  float h = 0.0f;  // degrees, 0..360
  float s = 0.0f;
  float l = 0.0f;
};

inline float clamp_unit(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

inline float smooth_step(float t) {
  t = clamp_unit(t);
  return t * t * (3.0f - 2.0f * t);
}

inline float smoother_step(float t) {
  t = clamp_unit(t);
  return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

// Degrees apart on the hue circle, 0..180.
inline float hue_distance(float a, float b) {
  const float d = std::fabs(a - b);
  return d > 180.0f ? 360.0f - d : d;
}

inline HslPixel rgb_to_hsl(float r, float g, float b) {
  const float mx = std::max({r, g, b});
  const float mn = std::min({r, g, b});
  const float d = mx - mn;
  const float l = (mx + mn) * 0.5f;
  if (std::fabs(d) < 0.000001f) return {0.0f, 0.0f, l};
  const float s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
  float h = 0.0f;
  if (std::fabs(mx - r) < 0.000001f) {
    h = (g - b) / d + (b > g ? 6.0f : 0.0f);
  } else if (std::fabs(mx - g) < 0.000001f) {
    h = (b - r) / d + 2.0f;
  } else {
    h = (r - g) / d + 4.0f;
  }
  return {h * 60.0f, s, l};
}

// t is wrapped once into [0, 1].
inline float hue_to_rgb(float p, float q, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
  return p;
}

inline std::array<float, 3> hsl_to_rgb(HslPixel c) {
  if (std::fabs(c.s) < 0.000001f) return {c.l, c.l, c.l};
  const float q = c.l < 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
  const float p = 2.0f * c.l - q;
  const float hh = c.h / 360.0f;
  return {hue_to_rgb(p, q, hh + 1.0f / 3.0f), hue_to_rgb(p, q, hh), hue_to_rgb(p, q, hh - 1.0f / 3.0f)};
}

// A hue turned by `step` degrees, wrapped once into [0, 360).
inline float turn_hue(float h, float step) {
  float nh = h + step;
  if (nh < 0.0f) nh += 360.0f;
  if (nh >= 360.0f) nh -= 360.0f;
  return nh;
}

// Writes an HSL colour back into an interleaved pixel, each channel clamped at 0.
inline void store_hsl(float* px, HslPixel c) {
  const std::array<float, 3> rgb = hsl_to_rgb(c);
  for (int i = 0; i < 3; ++i) px[i] = grading_zero_clamp(rgb[i]);
}

}  // namespace engine
