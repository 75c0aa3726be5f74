// Reading and writing one pixel of the image buffers `input_pixels` and `output_pixels` (three floats a
// pixel), which the including shader declares.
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
