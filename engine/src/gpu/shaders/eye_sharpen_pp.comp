#version 450
#extension GL_GOOGLE_include_directive : require
// Laplacian sharpening of the eye into a scratch image; every other pixel is copied.
#include "element_index.glsl"
#include "colour.glsl"
#define MASKED_REGION_BINDING 3
#include "masked_region.glsl"

layout(std430, set = 0, binding = 0) readonly buffer Pixels { float pixels[]; };
layout(std430, set = 0, binding = 1) readonly buffer Mask { float mask[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutputPixels { float output_pixels[]; };

vec3 linear_at(uint x, uint y) {
  const uint base = (y * p.width + x) * 3u;
  return pp_to_lin_srgb(vec3(pixels[base], pixels[base + 1u], pixels[base + 2u]));
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint x = idx % p.width;
  const uint y = idx / p.width;
  const uint base = idx * 3u;
  const float mv = mask[idx];
  const bool border = x < 1u || y < 1u || x + 1u >= p.width || y + 1u >= p.height;
  if (border || !inside_region(x, y) || !(mv >= p.mask_threshold) || !(p.degree > 0.0)) {
    output_pixels[base] = pixels[base];
    output_pixels[base + 1u] = pixels[base + 1u];
    output_pixels[base + 2u] = pixels[base + 2u];
    return;
  }
  const vec3 c = linear_at(x, y);
  const vec3 edge = 4.0 * c - (linear_at(x, y - 1u) + linear_at(x, y + 1u) + linear_at(x - 1u, y) + linear_at(x + 1u, y));
  const vec3 pp = lin_srgb_to_pp(clamp(c + edge * (p.degree * mv), 0.0, 1.0));
  output_pixels[base] = pp.r;
  output_pixels[base + 1u] = pp.g;
  output_pixels[base + 2u] = pp.b;
}
