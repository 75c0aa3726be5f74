#version 450
#extension GL_GOOGLE_include_directive : require
// The sum of two flows, value by value.
#include "element_index.glsl"

layout(std430, set = 0, binding = 0) readonly buffer FlowA { float flow_a[]; };
layout(std430, set = 0, binding = 1) readonly buffer FlowB { float flow_b[]; };
layout(std430, set = 0, binding = 2) writeonly buffer OutFlow { float out_flow[]; };
layout(std140, set = 0, binding = 3) uniform Params {
  layout(offset = 0) uint total;
  layout(offset = 4) uint _pad0;
  layout(offset = 8) uint _pad1;
  layout(offset = 12) uint _pad2;
} p;

void main() {
  const uint idx = element_index();
  if (idx >= p.total) return;
  out_flow[idx] = flow_a[idx] + flow_b[idx];
}
