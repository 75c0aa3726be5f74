#version 450
#extension GL_GOOGLE_include_directive : require
// sRGB-encoded pixels in 0..1 to linear ProPhoto, unclamped.
#include "element_index.glsl"
#include "colour.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutputPixels { float output_pixels[]; };
layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) uint _pad0;
  layout(offset = 12) uint _pad1;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint base = idx * 3u;
  const vec3 encoded = vec3(input_pixels[base], input_pixels[base + 1u], input_pixels[base + 2u]);
  const vec3 linear = vec3(srgb_to_lin(encoded.r), srgb_to_lin(encoded.g), srgb_to_lin(encoded.b));
  const vec3 pp = lin_srgb_to_pp(linear);
  output_pixels[base] = pp.r;
  output_pixels[base + 1u] = pp.g;
  output_pixels[base + 2u] = pp.b;
}
