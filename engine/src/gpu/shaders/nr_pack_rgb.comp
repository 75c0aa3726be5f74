#version 450
#extension GL_GOOGLE_include_directive : require
// Three 0..255 planes back into a working-form image.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer R { float r[]; };
layout(std430, set = 0, binding = 1) readonly buffer G { float g[]; };
layout(std430, set = 0, binding = 2) readonly buffer B { float b[]; };
layout(std430, set = 0, binding = 3) writeonly buffer OutputPixels { float output_pixels[]; };
#define BINDING_PARAMS 4
#include "size_params.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  output_pixels[idx * 3u] = max(r[idx], 0.0) / 255.0;
  output_pixels[idx * 3u + 1u] = max(g[idx], 0.0) / 255.0;
  output_pixels[idx * 3u + 2u] = max(b[idx], 0.0) / 255.0;
}
