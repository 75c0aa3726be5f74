#version 450
#extension GL_GOOGLE_include_directive : require
// Whiter, less saturated teeth, in place on the working image.
#include "element_index.glsl"
#include "colour.glsl"
#include "hsv.glsl"
#define MASKED_REGION_BINDING 2
#include "masked_region.glsl"

layout(std430, set = 0, binding = 0) buffer Pixels { float pixels[]; };
layout(std430, set = 0, binding = 1) readonly buffer Mask { float mask[]; };

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float mv = mask[idx];
  if (!inside_region(idx % p.width, idx / p.width) || !(mv >= p.mask_threshold)) return;
  const float strength = mv * p.degree * 0.72;
  if (strength < 0.01) return;
  const uint base = idx * 3u;
  const vec3 linear = pp_to_lin_srgb(vec3(pixels[base], pixels[base + 1u], pixels[base + 2u]));
  vec3 hsv = rgb_to_hsv(vec3(lin_to_srgb(linear.r), lin_to_srgb(linear.g), lin_to_srgb(linear.b)), 1e-6, true);
  hsv.y = max(hsv.y * (1.0 - 0.5 * strength), 0.0);
  hsv.z = min(hsv.z + (1.0 - hsv.z) * 0.2 * strength, 1.0);
  const vec3 encoded = hsv_to_rgb(hsv);
  const vec3 pp = lin_srgb_to_pp(vec3(srgb_to_lin(encoded.r), srgb_to_lin(encoded.g), srgb_to_lin(encoded.b)));
  pixels[base] = pp.r;
  pixels[base + 1u] = pp.g;
  pixels[base + 2u] = pp.b;
}
