#version 450
#extension GL_GOOGLE_include_directive : require
// The edge magnitudes of the defringe pass (0 on the outermost rows and columns) and their maximum,
// kept as the bits of a non-negative float so that an integer maximum orders them.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) writeonly buffer Edges { float edges[]; };
layout(std430, set = 0, binding = 2) buffer EdgeMax { uint edge_max_bits; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
} p;

vec3 input_pixel(uint index) {
  const uint base = index * 3u;
  return vec3(input_pixels[base], input_pixels[base + 1u], input_pixels[base + 2u]);
}

#include "sobel_luminance.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint x = idx % p.width;
  const uint y = idx / p.width;
  const float edge = is_inner_pixel(x, y) ? sobel_magnitude(x, y) : 0.0;
  edges[idx] = edge;
  atomicMax(edge_max_bits, floatBitsToUint(edge));
}
