#version 450
#extension GL_GOOGLE_include_directive : require
// Mean of a plane over a column window of 2 radius + 1 rows, shrunk at the borders.
#include "element_index.glsl"
#include "plane_blur.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint x = idx % p.width;
  const uint y = idx / p.width;
  const uint lo = y >= p.radius ? y - p.radius : 0u;
  const uint hi = min(p.height - 1u, y + p.radius);
  float sum = 0.0;
  for (uint row = lo; row <= hi; ++row) sum += input_buf[row * p.width + x];
  output_buf[idx] = sum / float(hi - lo + 1u);
}
