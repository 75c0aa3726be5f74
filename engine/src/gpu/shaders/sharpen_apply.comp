#version 450
#extension GL_GOOGLE_include_directive : require
// Unsharp masking of luminance: the difference to the blur, softly gated below the threshold (0..255
// scale) when it exceeds 0.5, added to all three channels.
#include "element_index.glsl"
#include "luminance_detail.glsl"

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const float strength = p.first;
  const float threshold = p.second;
  const float diff = lum[idx] - lum_blur[idx];
  float masked = diff;
  if (threshold > 0.5) {
    const float u = abs(diff) / threshold;
    if (u < 1.0) masked = diff * u * u * (3.0 - 2.0 * u);
  }
  write_pixel(idx, max(input_pixel(idx) * 255.0 + masked * strength, vec3(0.0)) / 255.0);
}
