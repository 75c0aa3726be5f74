#version 450
#extension GL_GOOGLE_include_directive : require
// The filtered channel mixed in by the strength, some of the source mixed back, kept within 0..255.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer Src { float src[]; };
layout(std430, set = 0, binding = 1) readonly buffer Filtered { float filtered[]; };
layout(std430, set = 0, binding = 2) writeonly buffer Out { float out_plane[]; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) float strength;
  layout(offset = 12) float contrast_mix;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  float v = src[idx] + (filtered[idx] - src[idx]) * p.strength;
  if (abs(p.contrast_mix) > 1e-5) v = v * (1.0 - p.contrast_mix) + src[idx] * p.contrast_mix;
  out_plane[idx] = clamp(v, 0.0, 255.0);
}
