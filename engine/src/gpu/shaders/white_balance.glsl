// White balance on sRGB-encoded colours: decoded, adapted by the matrix of the temperature and tint
// sliders (given by the host, a row of it a vec3), clamped to 0..1 and encoded again, applied in full
// between luma 0.02 and 0.98 and faded out towards black and white. Needs colour.glsl.

float wb_step(float t) { return t * t * (3.0 - 2.0 * t); }

vec3 wb_adapt(vec3 rgb, vec3 row_0, vec3 row_1, vec3 row_2) {
  const vec3 linear = vec3(srgb_to_lin(rgb.r), srgb_to_lin(rgb.g), srgb_to_lin(rgb.b));
  const vec3 adapted = clamp(vec3(dot(row_0, linear), dot(row_1, linear), dot(row_2, linear)), 0.0, 1.0);
  const vec3 moved = vec3(lin_to_srgb(adapted.r), lin_to_srgb(adapted.g), lin_to_srgb(adapted.b));
  const float luma = dot(rgb, vec3(0.299, 0.587, 0.114));
  const float rise = wb_step(clamp(luma / 0.02, 0.0, 1.0));
  const float fall = luma <= 0.98 ? 1.0 : (luma >= 1.0 ? 0.0 : wb_step((1.0 - luma) / 0.02));
  return clamp(rgb + (moved - rgb) * (rise * fall), 0.0, 1.0);
}
