// The frame of the teeth and eye passes: an inclusive rectangle of the image, a per-pixel mask with its
// threshold and one strength. Define MASKED_REGION_BINDING before including.
layout(std140, set = 0, binding = MASKED_REGION_BINDING) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) uint roi_x0;
  layout(offset = 12) uint roi_y0;
  layout(offset = 16) uint roi_x1;
  layout(offset = 20) uint roi_y1;
  layout(offset = 24) float degree;
  layout(offset = 28) float mask_threshold;
} p;

bool inside_region(uint x, uint y) { return x >= p.roi_x0 && x <= p.roi_x1 && y >= p.roi_y0 && y <= p.roi_y1; }
