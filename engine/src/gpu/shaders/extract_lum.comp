#version 450
#extension GL_GOOGLE_include_directive : require
// The luminance of working-form pixels on the 0..255 scale.
#include "element_index.glsl"
#include "colour.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutputLum { float output_lum[]; };
#define BINDING_PARAMS 2
#include "size_params.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const vec3 c = vec3(input_pixels[idx * 3u], input_pixels[idx * 3u + 1u], input_pixels[idx * 3u + 2u]);
  output_lum[idx] = dot(c, PP_LUMA) * 255.0;
}
