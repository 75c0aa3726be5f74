#version 450
#extension GL_GOOGLE_include_directive : require
// The shadows and highlights gain of every pixel: eight Gaussians in log2 of its smoothed luminance,
// weighted by the fitted factors, kept within 2 EV either way.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer LumSmooth { float lum_smooth[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutScale { float out_scale[]; };
layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 16) vec4 factors_l;
  layout(offset = 32) vec4 factors_h;
  layout(offset = 48) float sigma;
  layout(offset = 52) uint use_factors;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  if (p.use_factors == 0u) {
    out_scale[idx] = 1.0;
    return;
  }
  const float e = clamp(log2(max(lum_smooth[idx], 1e-10)), -8.0, 0.0);
  const float denominator = 2.0 * p.sigma * p.sigma;
  const float weights[8] = float[8](p.factors_l.x, p.factors_l.y, p.factors_l.z, p.factors_l.w, p.factors_h.x,
                                    p.factors_h.y, p.factors_h.z, p.factors_h.w);
  float result = 0.0;
  for (int i = 0; i < 8; ++i) {
    const float d = e - (-8.0 + 8.0 * float(i) / 7.0);
    result += exp(-d * d / denominator) * weights[i];
  }
  out_scale[idx] = clamp(result, 0.25, 4.0);
}
