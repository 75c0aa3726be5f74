#version 450
#extension GL_GOOGLE_include_directive : require
// Backward flow warp inside a rectangle of the image, bilinear with edge repeat; pixels outside the
// rectangle are copied untouched.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) readonly buffer Flow { float flow[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutputPixels { float output_pixels[]; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) uint roi_x;
  layout(offset = 12) uint roi_y;
  layout(offset = 16) uint roi_w;
  layout(offset = 20) uint roi_h;
  layout(offset = 24) uint _pad0;
  layout(offset = 28) uint _pad1;
} p;

float tap(uint x, uint y, uint c) {
  return input_pixels[(y * p.width + x) * 3u + c] * 255.0;
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint x = idx % p.width;
  const uint y = idx / p.width;
  const uint base = idx * 3u;
  if (x < p.roi_x || x >= p.roi_x + p.roi_w || y < p.roi_y || y >= p.roi_y + p.roi_h) {
    output_pixels[base] = input_pixels[base];
    output_pixels[base + 1u] = input_pixels[base + 1u];
    output_pixels[base + 2u] = input_pixels[base + 2u];
    return;
  }
  const uint f = ((y - p.roi_y) * p.roi_w + (x - p.roi_x)) * 2u;
  const float sx = clamp(float(x) + flow[f], 0.0, float(p.width - 1u));
  const float sy = clamp(float(y) + flow[f + 1u], 0.0, float(p.height - 1u));
  const uint x0 = uint(floor(sx));
  const uint y0 = uint(floor(sy));
  const uint x1 = min(x0 + 1u, p.width - 1u);
  const uint y1 = min(y0 + 1u, p.height - 1u);
  const float fx = sx - float(x0);
  const float fy = sy - float(y0);
  const float w00 = (1.0 - fx) * (1.0 - fy);
  const float w10 = fx * (1.0 - fy);
  const float w01 = (1.0 - fx) * fy;
  const float w11 = fx * fy;
  for (uint c = 0u; c < 3u; ++c) {
    const float v = tap(x0, y0, c) * w00 + tap(x1, y0, c) * w10 + tap(x0, y1, c) * w01 + tap(x1, y1, c) * w11;
    output_pixels[base + c] = clamp(v, 0.0, 255.0) / 255.0;
  }
}
