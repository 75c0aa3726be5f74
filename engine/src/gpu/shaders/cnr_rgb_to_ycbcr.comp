#version 450
#extension GL_GOOGLE_include_directive : require
// Working-form pixels split into luminance and the two colour differences, on the working scale.
#include "element_index.glsl"
#include "ycbcr.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutY { float out_y[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutCb { float out_cb[]; };
layout(std430, set = 0, binding = 3) writeonly buffer OutCr { float out_cr[]; };
#define BINDING_PARAMS 4
#include "size_params.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float r = input_pixels[idx * 3u];
  const float g = input_pixels[idx * 3u + 1u];
  const float b = input_pixels[idx * 3u + 2u];
  const float y = KR * r + KG * g + KB * b;
  out_y[idx] = y;
  out_cb[idx] = (b - y) * CB_SCALE;
  out_cr[idx] = (r - y) * CR_SCALE;
}
