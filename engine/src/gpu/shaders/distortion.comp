#version 450
#extension GL_GOOGLE_include_directive : require
// Radial barrel or pincushion correction about the image centre, with a zoom that can keep the corners
// filled; source points outside the sampled area give black.
#include "element_index.glsl"
#include "lens_pixels.glsl"

layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 16) float cx;
  layout(offset = 20) float cy;
  layout(offset = 24) float diag;
  layout(offset = 28) float k;
  layout(offset = 32) float zoom;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float x = float(idx % p.width);
  const float y = float(idx / p.width);
  const float dx = (x - p.cx) / p.diag * p.zoom;
  const float dy = (y - p.cy) / p.diag * p.zoom;
  const float factor = 1.0 + p.k * (dx * dx + dy * dy);
  const float sx = p.cx + dx * factor * p.diag;
  const float sy = p.cy + dy * factor * p.diag;
  if (!(sx >= 0.0 && sy >= 0.0 && sx < float(p.width - 1u) && sy < float(p.height - 1u))) {
    write_pixel(idx, vec3(0.0));
    return;
  }
  const uint x0 = uint(floor(sx));
  const uint y0 = uint(floor(sy));
  const uint x1 = min(x0 + 1u, p.width - 1u);
  const uint y1 = min(y0 + 1u, p.height - 1u);
  const float fx = sx - floor(sx);
  const float fy = sy - floor(sy);
  const vec3 c = input_pixel(y0 * p.width + x0) * (1.0 - fx) * (1.0 - fy) +
                 input_pixel(y0 * p.width + x1) * fx * (1.0 - fy) +
                 input_pixel(y1 * p.width + x0) * (1.0 - fx) * fy + input_pixel(y1 * p.width + x1) * fx * fy;
  write_pixel(idx, c);
}
