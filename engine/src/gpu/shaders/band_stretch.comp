#version 450
#extension GL_GOOGLE_include_directive : require
// Horizontal bands of a face shifted along the face's own vertical axis with smooth transitions, faded out
// towards the left and right edges of the rectangle.
#include "element_index.glsl"

struct Band {
  float y_f;
  float y_u;
  float y_l;
  float y_b;
  float delta;
  float _pad0;
  float _pad1;
  float _pad2;
};

layout(std430, set = 0, binding = 0) readonly buffer Bands { Band bands[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutDx { float out_dx[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutDy { float out_dy[]; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint roi_w;
  layout(offset = 4) uint roi_h;
  layout(offset = 8) int roi_left;
  layout(offset = 12) int roi_top;
  layout(offset = 16) float cos_t;
  layout(offset = 20) float sin_t;
  layout(offset = 24) float pivot_x;
  layout(offset = 28) float pivot_y;
  layout(offset = 32) uint num_bands;
  layout(offset = 36) float face_left;
  layout(offset = 40) float face_right;
  layout(offset = 44) float span_left;
  layout(offset = 48) float span_right;
  layout(offset = 52) float roi_left_f;
  layout(offset = 56) float roi_right_f;
  layout(offset = 60) uint _pad;
} p;

float hermite(float y, float y0, float a, float s, float y1, float b, float t_slope) {
  const float len = y1 - y0;
  if (abs(len) < 0.001) return a + (y - y0) * s;
  const float t = clamp((y - y0) / len, 0.0, 1.0);
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (2.0 * t3 - 3.0 * t2 + 1.0) * a + (t3 - 2.0 * t2 + t) * s * len + (-2.0 * t3 + 3.0 * t2) * b +
         (t3 - t2) * t_slope * len;
}

float band_map(Band b, float y) {
  if (abs(b.delta) < 0.0001 || !(b.y_f < b.y_u && b.y_u < b.y_l && b.y_l < b.y_b)) return y;
  if (y <= b.y_f) return y;
  if (y < b.y_u) return hermite(y, b.y_f, b.y_f, 1.0, b.y_u, b.y_u + b.delta, 1.0);
  if (y <= b.y_l) return y + b.delta;
  if (y < b.y_b) return hermite(y, b.y_l, b.y_l + b.delta, 1.0, b.y_b, b.y_b, 1.0);
  return y;
}

void main() {
  const uint idx = element_index();
  if (idx >= p.roi_w * p.roi_h) return;
  const float img_x = float(int(idx % p.roi_w) + p.roi_left);
  const float img_y = float(int(idx / p.roi_w) + p.roi_top);
  const float ay = -p.sin_t * (img_x - p.pivot_x) + p.cos_t * (img_y - p.pivot_y);
  float mapped = ay;
  for (uint i = 0u; i < p.num_bands; ++i) mapped = band_map(bands[i], mapped);
  const float total = mapped - ay;
  if (abs(total) < 0.001) {
    out_dx[idx] = 0.0;
    out_dy[idx] = 0.0;
    return;
  }
  float fade = 1.0;
  if (img_x <= p.face_left) {
    fade = clamp((img_x - p.roi_left_f) / p.span_left, 0.0, 1.0);
  } else if (img_x >= p.face_right) {
    fade = clamp((p.roi_right_f - img_x) / p.span_right, 0.0, 1.0);
  }
  out_dx[idx] = -p.sin_t * total * fade;
  out_dy[idx] = p.cos_t * total * fade;
}
