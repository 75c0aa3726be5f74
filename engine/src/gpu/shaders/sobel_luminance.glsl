// Sobel gradient magnitude of the luminance (0..255 scale) over a pixel's 3 × 3 neighbourhood; the
// caller keeps x and y off the outermost rows and columns (is_inner_pixel).
float pixel_luminance(uint x, uint y) {
  const vec3 c = input_pixel(y * p.width + x) * 255.0;
  return dot(c, vec3(0.2880402, 0.7118741, 0.0000857));
}

float sobel_magnitude(uint x, uint y) {
  const float tl = pixel_luminance(x - 1u, y - 1u);
  const float tc = pixel_luminance(x, y - 1u);
  const float tr = pixel_luminance(x + 1u, y - 1u);
  const float ml = pixel_luminance(x - 1u, y);
  const float mr = pixel_luminance(x + 1u, y);
  const float bl = pixel_luminance(x - 1u, y + 1u);
  const float bc = pixel_luminance(x, y + 1u);
  const float br = pixel_luminance(x + 1u, y + 1u);
  const float gx = -tl - 2.0 * ml - bl + tr + 2.0 * mr + br;
  const float gy = -tl - 2.0 * tc - tr + bl + 2.0 * bc + br;
  return sqrt(gx * gx + gy * gy);
}

bool is_inner_pixel(uint x, uint y) { return x >= 1u && y >= 1u && x + 1u < p.width && y + 1u < p.height; }
