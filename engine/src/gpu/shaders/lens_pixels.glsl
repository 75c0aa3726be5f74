// The image bindings shared by the lens passes: working-form pixels in, the other image buffer out.
layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) buffer OutputPixels { float output_pixels[]; };

#include "pixel_access.glsl"
