#version 450
#extension GL_GOOGLE_include_directive : require
// The guided filter's local linear coefficients from the window means.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer MeanI { float mean_i[]; };
layout(std430, set = 0, binding = 1) readonly buffer MeanP { float mean_p[]; };
layout(std430, set = 0, binding = 2) readonly buffer MeanIp { float mean_ip[]; };
layout(std430, set = 0, binding = 3) readonly buffer MeanIi { float mean_ii[]; };
layout(std430, set = 0, binding = 4) writeonly buffer OutA { float out_a[]; };
layout(std430, set = 0, binding = 5) writeonly buffer OutB { float out_b[]; };
layout(std140, set = 0, binding = 6) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) float eps;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float cov = mean_ip[idx] - mean_i[idx] * mean_p[idx];
  const float var = mean_ii[idx] - mean_i[idx] * mean_i[idx];
  const float a = cov / (var + p.eps);
  out_a[idx] = a;
  out_b[idx] = mean_p[idx] - a * mean_i[idx];
}
