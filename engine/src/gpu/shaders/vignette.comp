#version 450
#extension GL_GOOGLE_include_directive : require
// Darkening (negative amounts, up to 2.5 stops) or lightening (up to 55 %) towards the corners, ramped
// by a smootherstep from the midpoint's radius outwards.
#include "element_index.glsl"
#include "lens_pixels.glsl"

layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) float amount;
  layout(offset = 12) float midpoint;
} p;

const float CORNER = 1.414;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float cx = float(p.width) / 2.0;
  const float cy = float(p.height) / 2.0;
  const float dx = (float(idx % p.width) - cx) / cx;
  const float dy = (float(idx / p.width) - cy) / cy;
  const float dist = sqrt(dx * dx + dy * dy);
  const float start = p.midpoint * CORNER;
  const float span = CORNER - start;
  // A ramp of no width (midpoint 1 or more) switches fully on past its start.
  const float t = span > 0.0 ? clamp((dist - start) / span, 0.0, 1.0) : (dist > start ? 1.0 : 0.0);
  const float f = t * t * t * (t * (6.0 * t - 15.0) + 10.0);
  const float factor = p.amount > 0.0 ? 1.0 + p.amount * 0.55 * f : exp2(p.amount * 2.5 * f);
  write_pixel(idx, max(input_pixel(idx) * 255.0 * factor, vec3(0.0)) / 255.0);
}
