#version 450
#extension GL_GOOGLE_include_directive : require
// The channels on the 0..255 scale as planes, and their luminance as the guide.
#include "element_index.glsl"
#include "colour.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutR { float out_r[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutG { float out_g[]; };
layout(std430, set = 0, binding = 3) writeonly buffer OutB { float out_b[]; };
layout(std430, set = 0, binding = 4) writeonly buffer OutGuide { float out_guide[]; };
#define BINDING_PARAMS 5
#include "size_params.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const vec3 c = vec3(input_pixels[idx * 3u], input_pixels[idx * 3u + 1u], input_pixels[idx * 3u + 2u]) * 255.0;
  out_r[idx] = c.r;
  out_g[idx] = c.g;
  out_b[idx] = c.b;
  out_guide[idx] = dot(c, PP_LUMA);
}
