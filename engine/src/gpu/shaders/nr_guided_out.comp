#version 450
#extension GL_GOOGLE_include_directive : require
// The guided filter's output from the mean coefficients and the guide.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer MeanA { float mean_a[]; };
layout(std430, set = 0, binding = 1) readonly buffer MeanB { float mean_b[]; };
layout(std430, set = 0, binding = 2) readonly buffer Guide { float guide[]; };
layout(std430, set = 0, binding = 3) writeonly buffer Out { float out_plane[]; };
#define BINDING_PARAMS 4
#include "size_params.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  out_plane[idx] = mean_a[idx] * guide[idx] + mean_b[idx];
}
