// The uniform of a per-pixel pass that needs only the image size.
layout(std140, set = 0, binding = BINDING_PARAMS) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
} p;
