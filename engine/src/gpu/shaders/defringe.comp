#version 450
#extension GL_GOOGLE_include_directive : require
// Desaturates purple and green fringes along edges: the edge weight is the pixel's Sobel magnitude over
// the image's largest, and the hue windows decide how much of the saturation goes.
#include "element_index.glsl"
#include "lens_pixels.glsl"

layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) float purple_amount;
  layout(offset = 12) float green_amount;
} p;
layout(std430, set = 0, binding = 3) readonly buffer Edges { float edges[]; };
layout(std430, set = 0, binding = 4) readonly buffer EdgeMax { uint edge_max_bits; };

float hue_weight(float hue, float centre, float half_width) {
  float d = abs(hue - centre);
  if (d > 180.0) d = 360.0 - d;
  if (d >= half_width) return 0.0;
  return 0.5 * (1.0 + cos(3.14159 * d / half_width));
}

// Hue in degrees, saturation and lightness of a 0..1 colour.
vec3 to_hsl(vec3 c) {
  const float mx = max(c.r, max(c.g, c.b));
  const float mn = min(c.r, min(c.g, c.b));
  const float d = mx - mn;
  float h = 0.0;
  if (d > 1e-6) {
    if (abs(mx - c.r) < 1e-6) {
      h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);
    } else if (abs(mx - c.g) < 1e-6) {
      h = (c.b - c.r) / d + 2.0;
    } else {
      h = (c.r - c.g) / d + 4.0;
    }
    h = mod(h * 60.0, 360.0);
  }
  const float l = (mx + mn) / 2.0;
  float s = 0.0;
  if (l > 0.5) {
    s = d / (2.0 - mx - mn);
  } else if (mx + mn > 1e-6) {
    s = d / (mx + mn);
  }
  return vec3(h, s, l);
}

float hue_channel(float p_, float q, float t) {
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  if (t < 1.0 / 6.0) return p_ + (q - p_) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p_ + (q - p_) * (2.0 / 3.0 - t) * 6.0;
  return p_;
}

vec3 from_hsl(vec3 hsl) {
  if (abs(hsl.y) < 1e-6) return vec3(hsl.z);
  const float l = hsl.z;
  const float q = l < 0.5 ? l * (1.0 + hsl.y) : l + hsl.y - l * hsl.y;
  const float p_ = 2.0 * l - q;
  const float hk = hsl.x / 360.0;
  return vec3(hue_channel(p_, q, hk + 1.0 / 3.0), hue_channel(p_, q, hk), hue_channel(p_, q, hk - 1.0 / 3.0));
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const vec3 c = input_pixel(idx);
  write_pixel(idx, c);
  const uint x = idx % p.width;
  const uint y = idx / p.width;
  if (x < 1u || y < 1u || x + 1u >= p.width || y + 1u >= p.height) return;
  const float largest = max(uintBitsToFloat(edge_max_bits), 1e-6);
  const float e = min(edges[idx] / largest, 1.0);
  if (e < 0.05 || !(p.purple_amount > 1e-5 || p.green_amount > 1e-5)) return;
  const vec3 hsl = to_hsl(c);
  const float purple_w = p.purple_amount > 1e-5 ? hue_weight(hsl.x, 300.0, 50.0) * e * p.purple_amount : 0.0;
  const float green_w = p.green_amount > 1e-5 ? hue_weight(hsl.x, 125.0, 55.0) * e * p.green_amount : 0.0;
  const float desat = min(purple_w + green_w, 1.0);
  if (desat <= 1e-5) return;
  write_pixel(idx, max(from_hsl(vec3(hsl.x, hsl.y * (1.0 - desat), hsl.z)), vec3(0.0)));
}
