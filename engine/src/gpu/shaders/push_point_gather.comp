#version 450
#extension GL_GOOGLE_include_directive : require
// Radial pushes of a list of points summed over a rectangle of the image, weakened by a protect mask.
#include "element_index.glsl"

struct PushPt {
  float cx;
  float cy;
  float radius;
  float strength;
  float dir_x;
  float dir_y;
  float _pad0;
  float _pad1;
};

layout(std430, set = 0, binding = 0) readonly buffer Points { PushPt points[]; };
layout(std430, set = 0, binding = 1) readonly buffer Protect { float protect[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutDx { float out_dx[]; };
layout(std430, set = 0, binding = 3) writeonly buffer OutDy { float out_dy[]; };
layout(std140, set = 0, binding = 4) uniform Params {
  layout(offset = 0) uint roi_w;
  layout(offset = 4) uint roi_h;
  layout(offset = 8) int roi_left;
  layout(offset = 12) int roi_top;
  layout(offset = 16) uint num_points;
  layout(offset = 20) uint has_protect;
  layout(offset = 24) uint blur_kernel;
  layout(offset = 28) uint _pad;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.roi_w * p.roi_h) return;
  const float gx = float(int(idx % p.roi_w) + p.roi_left);
  const float gy = float(int(idx / p.roi_w) + p.roi_top);
  float sum_dx = 0.0;
  float sum_dy = 0.0;
  for (uint i = 0u; i < p.num_points; ++i) {
    const PushPt pt = points[i];
    const float dist = sqrt((gx - pt.cx) * (gx - pt.cx) + (gy - pt.cy) * (gy - pt.cy));
    if (dist < pt.radius) {
      const float ratio = dist / pt.radius;
      const float t = 1.0 - ratio * ratio;
      const float weight = t * t;
      sum_dx -= pt.dir_x * pt.strength * weight;
      sum_dy -= pt.dir_y * pt.strength * weight;
    }
  }
  if (p.has_protect != 0u) {
    const float keep = 1.0 - protect[idx];
    sum_dx *= keep;
    sum_dy *= keep;
  }
  out_dx[idx] = sum_dx;
  out_dy[idx] = sum_dy;
}
