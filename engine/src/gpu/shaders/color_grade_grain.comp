#version 450
#extension GL_GOOGLE_include_directive : require
// Film grain: a fixed noise pattern of the pixel position, strongest in the midtones, added to all
// three channels alike.
#include "element_index.glsl"
#include "lens_pixels.glsl"

layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) float grain_amount;
} p;

float grain_hash(uint x, uint y) {
  uint h = x * 374761393u + y * 668265263u + 0x5BD1E995u;
  h = (h ^ (h >> 13u)) * 0x5BD1E995u;
  h = h ^ (h >> 15u);
  return float(h) / 4294967295.0 * 2.0 - 1.0;
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  vec3 c = input_pixel(idx);
  if (p.grain_amount > 1e-5) {
    const float lum = dot(c, vec3(0.2880402, 0.7118741, 0.0000857));
    const float weight = 4.0 * lum * max(1.0 - lum, 0.0);
    c += grain_hash(idx % p.width, idx / p.width) * p.grain_amount * 0.15 * weight;
  }
  write_pixel(idx, max(c, vec3(0.0)));
}
