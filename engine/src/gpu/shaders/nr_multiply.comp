#version 450
#extension GL_GOOGLE_include_directive : require
// The product of two planes.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer A { float a[]; };
layout(std430, set = 0, binding = 1) readonly buffer B { float b[]; };
layout(std430, set = 0, binding = 2) writeonly buffer Out { float out_plane[]; };
#define BINDING_PARAMS 3
#include "size_params.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  out_plane[idx] = a[idx] * b[idx];
}
