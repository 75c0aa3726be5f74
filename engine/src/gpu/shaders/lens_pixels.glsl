// The image bindings shared by the lens passes: working-form pixels in, the other image buffer out.
layout(std430, set = 0, binding = 0) readonly buffer InputPixels { float input_pixels[]; };
layout(std430, set = 0, binding = 1) buffer OutputPixels { float output_pixels[]; };

vec3 input_pixel(uint index) {
  const uint base = index * 3u;
  return vec3(input_pixels[base], input_pixels[base + 1u], input_pixels[base + 2u]);
}

void write_pixel(uint index, vec3 c) {
  const uint base = index * 3u;
  output_pixels[base] = c.r;
  output_pixels[base + 1u] = c.g;
  output_pixels[base + 2u] = c.b;
}
