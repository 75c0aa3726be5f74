#version 450
#extension GL_GOOGLE_include_directive : require
// Every channel multiplied by the pixel's shadows and highlights gain.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) readonly buffer ShRatio { float sh_ratio[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutputPixels { float output_pixels[]; };
#define BINDING_PARAMS 3
#include "size_params.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  for (uint c = 0u; c < 3u; ++c) output_pixels[idx * 3u + c] = max(input_pixels[idx * 3u + c] * sh_ratio[idx], 0.0);
}
