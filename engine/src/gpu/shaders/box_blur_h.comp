#version 450
#extension GL_GOOGLE_include_directive : require
// Mean of a plane over a row window of 2 radius + 1 columns, shrunk at the borders.
#include "element_index.glsl"
#include "plane_blur.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint x = idx % p.width;
  const uint row = idx - x;
  const uint lo = x >= p.radius ? x - p.radius : 0u;
  const uint hi = min(p.width - 1u, x + p.radius);
  float sum = 0.0;
  for (uint i = lo; i <= hi; ++i) sum += input_buf[row + i];
  output_buf[idx] = sum / float(hi - lo + 1u);
}
