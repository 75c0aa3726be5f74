// The bindings of the passes that change a pixel by its luminance and the luminance's blur (0..255
// planes): the image, the two planes, the output image and two float parameters.
layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) readonly buffer Lum { float lum[]; };
layout(std430, set = 0, binding = 2) readonly buffer LumBlur { float lum_blur[]; };
layout(std430, set = 0, binding = 3) writeonly buffer OutputPixels { float output_pixels[]; };
layout(std140, set = 0, binding = 4) uniform Params {
  layout(offset = 0) uint width;
  layout(offset = 4) uint height;
  layout(offset = 8) float first;
  layout(offset = 12) float second;
} p;

#include "pixel_access.glsl"
