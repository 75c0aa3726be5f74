#version 450
#extension GL_GOOGLE_include_directive : require
// Midtone local contrast: the luminance moved away from its blur, most where it equals midtone_k,
// limited to a factor of 1.55 either way, with all three channels scaled alike.
#include "element_index.glsl"
#include "luminance_detail.glsl"

const float LUMA_RATIO_MAX = 1.55;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float amount = p.first;
  const float midtone_k = p.second;
  const float l = lum[idx] / 255.0;
  const float lb = lum_blur[idx] / 255.0;
  const float t = clamp(l / (l + midtone_k), 0.0, 1.0);
  const float wgt = 4.0 * t * (1.0 - t);
  const float delta = (l - lb) * amount * wgt;
  const float lc = max(l, 1e-9);
  const float l2 = clamp(max(l + delta, 1e-6), lc / LUMA_RATIO_MAX, lc * LUMA_RATIO_MAX);
  write_pixel(idx, max(input_pixel(idx) * (l2 / lc), vec3(0.0)));
}
