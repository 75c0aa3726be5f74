#version 450
#extension GL_GOOGLE_include_directive : require
// One face's class masks carried into planes over a rectangle of the image, one plane per affine record.
#include "element_index.glsl"
#include "aligned_mask_sample.glsl"

layout(std430, set = 0, binding = 0) readonly buffer Masks { float masks[]; };
layout(std430, set = 0, binding = 1) readonly buffer Affines { Affine affines[]; };
layout(std430, set = 0, binding = 2) writeonly buffer Planes { float planes[]; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) uint num_classes;
  layout(offset = 12) uint left;
  layout(offset = 16) uint top;
} p;

void main() {
  const uint idx = element_index();
  const uint pixels = p.width * p.height;
  if (idx >= pixels) return;
  const float px = float(p.left + idx % p.width);
  const float py = float(p.top + idx / p.width);
  for (uint i = 0u; i < p.num_classes; ++i) {
    uint cell;
    planes[i * pixels + idx] = aligned_mask_cell(affines[i], px, py, cell) ? masks[cell] : 0.0;
  }
}
