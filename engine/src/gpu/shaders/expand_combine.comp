#version 450
#extension GL_GOOGLE_include_directive : require
// The largest value over many (face, class) masks at each pixel of a rectangle of the image.
#include "element_index.glsl"
#include "aligned_mask_sample.glsl"

layout(std430, set = 0, binding = 0) readonly buffer Masks { float masks[]; };
layout(std430, set = 0, binding = 1) readonly buffer Affines { Affine affines[]; };
layout(std430, set = 0, binding = 2) writeonly buffer Combined { float combined[]; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint img_w;
  layout(offset = 4) uint img_h;
  layout(offset = 8) uint num_affines;
  layout(offset = 12) uint roi_x;
  layout(offset = 16) uint roi_y;
  layout(offset = 20) uint roi_w;
  layout(offset = 24) uint roi_h;
  layout(offset = 28) uint _pad;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.roi_w * p.roi_h) return;
  const float px = float(p.roi_x + idx % p.roi_w);
  const float py = float(p.roi_y + idx / p.roi_w);
  float best = 0.0;
  for (uint i = 0u; i < p.num_affines; ++i) {
    uint cell;
    if (aligned_mask_cell(affines[i], px, py, cell)) best = max(best, masks[cell]);
  }
  combined[idx] = best;
}
