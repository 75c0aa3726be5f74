#version 450
#extension GL_GOOGLE_include_directive : require
// One 3 × 3 binomial smoothing of a two-channel flow; the border rows and columns keep their values.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer InFlow { float in_flow[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutFlow { float out_flow[]; };
layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
} p;

float at(uint x, uint y, uint c) { return in_flow[(y * p.width + x) * 2u + c]; }

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const uint x = idx % p.width;
  const uint y = idx / p.width;
  if (x == 0u || y == 0u || x + 1u >= p.width || y + 1u >= p.height) {
    out_flow[2u * idx] = in_flow[2u * idx];
    out_flow[2u * idx + 1u] = in_flow[2u * idx + 1u];
    return;
  }
  for (uint c = 0u; c < 2u; ++c) {
    const float sum = at(x - 1u, y - 1u, c) + 2.0 * at(x, y - 1u, c) + at(x + 1u, y - 1u, c) +
                      2.0 * at(x - 1u, y, c) + 4.0 * at(x, y, c) + 2.0 * at(x + 1u, y, c) +
                      at(x - 1u, y + 1u, c) + 2.0 * at(x, y + 1u, c) + at(x + 1u, y + 1u, c);
    out_flow[2u * idx + c] = sum / 16.0;
  }
}
