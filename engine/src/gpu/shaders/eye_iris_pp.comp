#version 450
#extension GL_GOOGLE_include_directive : require
// More contrast and colour in the iris, in place on the working image.
#include "element_index.glsl"
#include "colour.glsl"
#include "lab.glsl"
#define MASKED_REGION_BINDING 2
#include "masked_region.glsl"

layout(std430, set = 0, binding = 0) buffer Pixels { float pixels[]; };
layout(std430, set = 0, binding = 1) readonly buffer Mask { float mask[]; };

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float mv = mask[idx];
  if (!inside_region(idx % p.width, idx / p.width) || !(mv >= p.mask_threshold)) return;
  const uint base = idx * 3u;
  vec3 lab = srgb_to_lab(pp_to_lin_srgb(vec3(pixels[base], pixels[base + 1u], pixels[base + 2u])));
  const float k = p.degree * mv;
  const float sat = 1.0 + 0.2 * k;
  lab = vec3(clamp((lab.x - 50.0) * (1.0 + 0.3 * k) + 50.0, 0.0, 100.0), lab.y * sat, lab.z * sat);
  const vec3 pp = lin_srgb_to_pp(lab_to_srgb(lab));
  pixels[base] = pp.r;
  pixels[base + 1u] = pp.g;
  pixels[base + 2u] = pp.b;
}
