#version 450
#extension GL_GOOGLE_include_directive : require
// The skin colour pass on sRGB-encoded pixels: brightening, whitening, body tone unification (lightness,
// then hue) and temperature and tint, in that order, under the skin and body masks.
#include "element_index.glsl"
#include "colour.glsl"
#include "hsv.glsl"
#include "white_balance.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) readonly buffer SkinMask { float skin_mask[]; };
layout(std430, set = 0, binding = 2) readonly buffer BodyMask { float body_mask[]; };
layout(std430, set = 0, binding = 3) writeonly buffer OutputPixels { float output_pixels[]; };
layout(std140, set = 0, binding = 4) uniform Params {
  layout(offset = 0) float brightness_degree;
  layout(offset = 4) float whitening_degree;
  layout(offset = 8) float temperature;
  layout(offset = 12) float tint;
  layout(offset = 16) uint width;
  layout(offset = 20) uint height;
  layout(offset = 24) uint unify_enabled;
  layout(offset = 28) uint use_face_ref;
  layout(offset = 32) float target_y;
  layout(offset = 36) float alpha;
  layout(offset = 40) float gamma;
  layout(offset = 44) float h_mean;
  layout(offset = 48) float median_y;
  layout(offset = 52) float unify_degree;
  layout(offset = 56) uint _pad0;
  layout(offset = 60) uint _pad1;
  layout(offset = 64) vec3 wb_0;
  layout(offset = 80) vec3 wb_1;
  layout(offset = 96) vec3 wb_2;
} p;

const float PROCESS_THRESH = 0.0196;
const float MEDIAN_L_BOUND = 0.5;
const float MAX_H_DELTA = 30.0;
const float HSV_EPS = 1e-5;

float smooth_unit(float x) {
  const float t = clamp(x, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 brighten(vec3 c, float sm) {
  vec3 hsv = rgb_to_hsv(c, HSV_EPS, false);
  const float bw = hsv.z < 0.2 ? 0.0 : pow(clamp((hsv.z - 0.2) / 0.8, 0.0, 1.0), 1.5);
  const float lift = p.brightness_degree * sm * bw * 1.2;
  hsv.z += (1.0 - hsv.z) * lift;
  return hsv_to_rgb(hsv);
}

vec3 whiten(vec3 c, float sm_raw) {
  const float lum = luma(c);
  float lw;
  if (lum < 0.2) {
    lw = 0.2 + (lum / 0.2) * 0.2;
  } else if (lum < 0.4) {
    lw = 0.4 + ((lum - 0.2) / 0.2) * 0.3;
  } else if (lum < 0.6) {
    lw = 0.7 + smooth_unit((lum - 0.4) / 0.2) * 0.2;
  } else {
    lw = 0.9 + ((lum - 0.6) / 0.4) * 0.1;
  }
  return c + (1.0 - c) * (sm_raw * lw * p.whitening_degree);
}

vec3 unify_lightness(vec3 c, float bm) {
  const float y = luma(c) * 255.0;
  if (!(y < p.target_y)) return c;
  const float norm = clamp(1.0 - y / (p.target_y + 1e-5), 0.0, 1.0);
  const float lift = p.alpha * pow(norm, p.gamma);
  float lifted = p.use_face_ref != 0u ? y + min(lift, 1.0) * (p.target_y - y) : y + lift * p.target_y;
  lifted = clamp(lifted, 0.0, 255.0);
  const vec3 adjusted = clamp(c * (lifted / (y + 1e-5)), 0.0, 1.0);
  const float blend = c.g * bm;
  return adjusted * blend + c * (1.0 - blend);
}

vec3 unify_hue(vec3 c, float bm) {
  if (!(luma(c) * 255.0 >= MEDIAN_L_BOUND * p.median_y)) return c;
  vec3 hsv = rgb_to_hsv(c, HSV_EPS, false);
  float delta = p.h_mean - hsv.x;
  if (delta > 180.0) {
    delta -= 360.0;
  } else if (delta < -180.0) {
    delta += 360.0;
  }
  if (!(abs(delta) <= MAX_H_DELTA)) return c;
  // Wrapped back into 0..360: an unwrapped hue below 0 would fall into the first sector with a negative
  // channel.
  float hue = hsv.x + delta * clamp(p.unify_degree * bm, 0.0, 1.0);
  if (hue < 0.0) hue += 360.0;
  if (hue >= 360.0) hue -= 360.0;
  hsv.x = hue;
  return hsv_to_rgb(hsv);
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint base = idx * 3u;
  vec3 c = vec3(input_pixels[base], input_pixels[base + 1u], input_pixels[base + 2u]);
  const float sm_raw = skin_mask[idx];
  const float sm = smooth_unit(sm_raw);
  if (p.brightness_degree > 0.0 && sm > 0.0) c = brighten(c, sm);
  if (p.whitening_degree > 0.0 && sm_raw > 0.0) c = whiten(c, sm_raw);
  if (p.unify_enabled != 0u) {
    const float bm = body_mask[idx];
    if (bm >= PROCESS_THRESH) {
      c = unify_lightness(c, bm);
      c = unify_hue(c, bm);
    }
  }
  if ((abs(p.temperature) > 1e-5 || abs(p.tint) > 1e-5) && sm_raw > PROCESS_THRESH) {
    c += (wb_adapt(c, p.wb_0, p.wb_1, p.wb_2) - c) * clamp(sm_raw, 0.0, 1.0);
  }
  c = clamp(c, 0.0, 1.0);
  output_pixels[base] = c.r;
  output_pixels[base + 1u] = c.g;
  output_pixels[base + 2u] = c.b;
}
