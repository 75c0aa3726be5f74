#version 450
#extension GL_GOOGLE_include_directive : require
// The colour differences mixed with their smoothed planes by the blend, and the pixel rebuilt; green
// comes from the clamped red and blue.
#include "element_index.glsl"
#include "ycbcr.glsl"

layout(std430, set = 0, binding = 0) readonly buffer Y { float y_plane[]; };
layout(std430, set = 0, binding = 1) readonly buffer Cb { float cb[]; };
layout(std430, set = 0, binding = 2) readonly buffer Cr { float cr[]; };
layout(std430, set = 0, binding = 3) readonly buffer CbSmooth { float cb_smooth[]; };
layout(std430, set = 0, binding = 4) readonly buffer CrSmooth { float cr_smooth[]; };
layout(std430, set = 0, binding = 5) writeonly buffer OutputPixels { float output_pixels[]; };
layout(std140, set = 0, binding = 6) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) float blend;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float y = y_plane[idx];
  const float cb2 = cb[idx] * (1.0 - p.blend) + cb_smooth[idx] * p.blend;
  const float cr2 = cr[idx] * (1.0 - p.blend) + cr_smooth[idx] * p.blend;
  const float r = max(y + cr2 * CR_INV_SCALE, 0.0);
  const float b = max(y + cb2 * CB_INV_SCALE, 0.0);
  const float g = max((y - KR * r - KB * b) / max(KG, 1e-8), 0.0);
  output_pixels[idx * 3u] = r;
  output_pixels[idx * 3u + 1u] = g;
  output_pixels[idx * 3u + 2u] = b;
}
