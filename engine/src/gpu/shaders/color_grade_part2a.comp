#version 450
#extension GL_GOOGLE_include_directive : require
// Tone curves (region curve, RGB, per-channel and luminance point curves) and vibrance and saturation,
// in the ProPhoto gamma-1.8 domain.
#include "element_index.glsl"
#include "grade_params.glsl"

layout(std430, set = 0, binding = 3) readonly buffer Lut { float lut[]; };

float lookup(uint table, float x) {
  const float xc = clamp(x, 0.0, 1.0) * 255.0;
  const float lo = min(floor(xc), 254.0);
  const float f = xc - lo;
  const uint i = table * 256u + uint(lo);
  return lut[i] * (1.0 - f) + lut[i + 1u] * f;
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  vec3 c = pp_to_gamma(input_pixel(idx));
  c = vec3(lookup(1u, lookup(0u, c.r)), lookup(1u, lookup(0u, c.g)), lookup(1u, lookup(0u, c.b)));
  c = vec3(lookup(2u, c.r), lookup(3u, c.g), lookup(4u, c.b));
  const float old = pp_luminance(c);
  if (old > 1e-6) c *= lookup(5u, old) / old;
  if (abs(p.vibrance) > 1e-5 || abs(p.saturation) > 1e-5) {
    const float avg = (c.r + c.g + c.b) / 3.0;
    float vib = 0.0;
    if (abs(p.vibrance) > 1e-5) vib = p.vibrance * (1.0 - pow(length(vec3(avg) - c), abs(p.vibrance)));
    c = max(vec3(avg) + (p.saturation + 1.0 + vib) * (c - vec3(avg)), vec3(0.0));
  }
  write_pixel(idx, pp_from_gamma(c));
}
