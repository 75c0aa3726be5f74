#version 450
#extension GL_GOOGLE_include_directive : require
// The body model's 256 × 256 flow mapped onto the photo: resampled over the body region, scaled, spread
// into ramped margins around it and shortened by 3 pixels.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer SrcFlow { float src_flow[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutFlow { float out_flow[]; };
layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint img_w;
  layout(offset = 4) uint img_h;
  layout(offset = 8) uint roi_left;
  layout(offset = 12) uint roi_top;
  layout(offset = 16) uint roi_width;
  layout(offset = 20) uint roi_height;
  layout(offset = 24) uint roi_width_pad;
  layout(offset = 28) uint roi_height_pad;
  layout(offset = 32) uint paded_roi_w;
  layout(offset = 36) uint paded_roi_h;
  layout(offset = 40) uint diffuse_w;
  layout(offset = 44) uint diffuse_h;
  layout(offset = 48) float scale_x;
  layout(offset = 52) float scale_y;
  layout(offset = 56) uint tile_y_start;
  layout(offset = 60) uint tile_rows;
} p;

// The weight of the ramped margin at position g of a span of n with margins m either side.
float ramp(int g, int n, int m) {
  const float inv = 1.0 / float(max(m, 1));
  if (g < m) return float(g) * inv;
  if (g >= m + n) return 1.0 - float(g - m - n + 1) * inv;
  return 1.0;
}

float model_value(uint row, uint col, uint channel) { return src_flow[512u * row + 2u * col + channel]; }

void main() {
  const uint idx = element_index();
  if (idx >= p.img_w * p.tile_rows) return;
  const int gx = int(idx % p.img_w);
  const int gy = int(idx / p.img_w + p.tile_y_start);
  const int dw = int(p.diffuse_w);
  const int dh = int(p.diffuse_h);
  const int rw = int(p.roi_width);
  const int rh = int(p.roi_height);
  const int px = gx + dw - int(p.roi_left);
  const int py = gy + dh - int(p.roi_top);
  if (px < 0 || px >= rw + 2 * dw || py < 0 || py >= rh + 2 * dh) {
    out_flow[2u * idx] = 0.0;
    out_flow[2u * idx + 1u] = 0.0;
    return;
  }
  const float weight = max(ramp(px, rw, dw) * ramp(py, rh, dh), 0.0);
  const int rx = clamp(px - dw, 0, rw - 1);
  const int ry = clamp(py - dh, 0, rh - 1);
  const float sx = clamp((float(rx + int(p.roi_width_pad)) + 0.5) * 256.0 / float(p.paded_roi_w) - 0.5, 0.0, 255.0);
  const float sy = clamp((float(ry + int(p.roi_height_pad)) + 0.5) * 256.0 / float(p.paded_roi_h) - 0.5, 0.0, 255.0);
  const uint x0 = uint(clamp(floor(sx), 0.0, 255.0));
  const uint y0 = uint(clamp(floor(sy), 0.0, 255.0));
  const uint x1 = min(x0 + 1u, 255u);
  const uint y1 = min(y0 + 1u, 255u);
  const float fx = sx - floor(sx);
  const float fy = sy - floor(sy);
  float sample_value[2];
  for (uint c = 0u; c < 2u; ++c) {
    sample_value[c] = model_value(y0, x0, c) * (1.0 - fx) * (1.0 - fy) + model_value(y0, x1, c) * fx * (1.0 - fy) +
                      model_value(y1, x0, c) * (1.0 - fx) * fy + model_value(y1, x1, c) * fx * fy;
  }
  float dx = sample_value[0] * p.scale_x * weight;
  float dy = sample_value[1] * p.scale_y * weight;
  const float m = sqrt(dx * dx + dy * dy);
  if (m > 3.0) {
    dx *= (m - 3.0) / m;
    dy *= (m - 3.0) / m;
  } else {
    dx = 0.0;
    dy = 0.0;
  }
  out_flow[2u * idx] = dx;
  out_flow[2u * idx + 1u] = dy;
}
