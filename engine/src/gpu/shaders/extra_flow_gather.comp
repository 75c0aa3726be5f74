#version 450
#extension GL_GOOGLE_include_directive : require
// The body slimming flow: every pixel sums the Gaussian pushes of the centres that reach it, weakened
// where the face protect mask is set.
#include "element_index.glsl"
#include "body_flow_center.glsl"

layout(std430, set = 0, binding = 0) readonly buffer Centers { Center centers[]; };
layout(std430, set = 0, binding = 1) readonly buffer FaceMask { float face_mask[]; };
layout(std430, set = 0, binding = 2) writeonly buffer Flow { float flow[]; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) uint num_centers;
  layout(offset = 12) uint has_mask;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float px = float(idx % p.width);
  const float py = float(idx / p.width);
  vec2 sum = vec2(0.0);
  for (uint i = 0u; i < p.num_centers; ++i) {
    const Center c = centers[i];
    const float dx = px - c.cx;
    const float dy = py - c.cy;
    const float d2 = dx * dx + dy * dy;
    const float reach = 2.5 * c.sigma;
    if (d2 < reach * reach) {
      const float w = exp(-d2 / (2.0 * c.sigma * c.sigma));
      sum += vec2(c.dir_x * c.max_disp * w, c.dir_y * c.max_disp * w);
    }
  }
  if (p.has_mask != 0u) {
    const float m = face_mask[idx];
    if (m > 0.0) sum *= max(1.0 - m, 0.0);
  }
  flow[2u * idx] = sum.x;
  flow[2u * idx + 1u] = sum.y;
}
