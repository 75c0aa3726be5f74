// The bindings of the box blurs: one plane in, one plane out, the window radius.
layout(std430, set = 0, binding = 0) readonly buffer InputBuf { float input_buf[]; };
layout(std430, set = 0, binding = 1) writeonly buffer OutputBuf { float output_buf[]; };
layout(std140, set = 0, binding = 2) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) uint radius;
} p;
