// The fitted white-balance model: every monomial of degree 0 to 5 of (r, g, b, temperature, tint), in
// degree order and lexicographic within a degree, weighted by the coefficient tables, applied in full
// between luma 0.02 and 0.98 and faded out towards black and white.
#include "white_balance_coefficients.glsl"
#include "white_balance_terms.glsl"

float wb_step(float t) { return t * t * (3.0 - 2.0 * t); }

vec3 wb_poly(vec3 rgb, float temperature, float tint) {
  const vec3 acc = wb_poly_sum(rgb.r, rgb.g, rgb.b, temperature, tint);
  const float luma = dot(rgb, vec3(0.299, 0.587, 0.114));
  const float rise = wb_step(clamp(luma / 0.02, 0.0, 1.0));
  const float fall = luma <= 0.98 ? 1.0 : (luma >= 1.0 ? 0.0 : wb_step((1.0 - luma) / 0.02));
  return clamp(rgb + (acc - rgb) * (rise * fall), 0.0, 1.0);
}
