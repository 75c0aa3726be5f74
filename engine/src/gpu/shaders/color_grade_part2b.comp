#version 450
#extension GL_GOOGLE_include_directive : require
// HSL per hue zone, the colour editor and the colour-grading wheels, on linear ProPhoto values.
#include "element_index.glsl"
#include "grade_params.glsl"
#include "grade_hsl.glsl"

const float ZONE_CENTRES[8] = float[8](0.0, 30.0, 60.0, 120.0, 180.0, 240.0, 270.0, 330.0);
const float PI_APPROX = 3.14159;

float hsl_value(int i) { return p.hsl[i / 4][i % 4]; }

bool any_hsl_value() {
  for (int i = 0; i < 24; ++i)
    if (abs(hsl_value(i)) > 1e-5) return true;
  return false;
}

vec3 apply_zones(vec3 c) {
  const float chroma = max(c.r, max(c.g, c.b)) - min(c.r, min(c.g, c.b));
  const float fade = clamp(chroma / 0.06, 0.0, 1.0);
  if (fade <= 1e-5) return c;
  const vec3 hsl = grade_to_hsl(c);
  vec3 sums = vec3(0.0);
  float ws = 0.0;
  for (int z = 0; z < 8; ++z) {
    const float diff = hue_distance(hsl.x, ZONE_CENTRES[z]);
    const float weight = diff < 30.0 ? 0.5 * (1.0 + cos(PI_APPROX * diff / 30.0)) : 0.0;
    if (weight > 1e-5) {
      sums += weight * vec3(hsl_value(3 * z), hsl_value(3 * z + 1), hsl_value(3 * z + 2));
      ws += weight;
    }
  }
  if (ws > 1.0) sums /= ws;
  const vec3 d = sums * fade;
  if (!(abs(d.x) > 1e-5 || abs(d.y) > 1e-5 || abs(d.z) > 1e-5)) return c;
  const float factor = d.y > 0.0 ? 1.0 + d.y * (1.0 - hsl.y) : 1.0 + d.y;
  const float l = abs(d.z) > 1e-5 ? max(hsl.z * (1.0 + 0.125 * d.z), 0.0) : hsl.z;
  return max(grade_from_hsl(vec3(wrap_hue(hsl.x + 30.0 * d.x), clamp(hsl.y * factor, 0.0, 1.0), l)), vec3(0.0));
}

vec3 apply_colour_editor(vec3 c) {
  const float chroma = max(c.r, max(c.g, c.b)) - min(c.r, min(c.g, c.b));
  if (chroma < 0.03) return c;
  const vec3 hsl = grade_to_hsl(c);
  const float diff = hue_distance(hsl.x, p.hue_center);
  const float hard = 0.5 * p.hue_range;
  const float soft = p.hue_range * (1.0 + p.smoothness);
  float hue_weight = 0.0;
  if (diff <= hard) {
    hue_weight = 1.0;
  } else if (diff < soft) {
    hue_weight = 0.5 * (1.0 + cos(PI_APPROX * (diff - hard) / (soft - hard)));
  }
  const float weight = hue_weight * clamp(chroma / 0.06, 0.0, 1.0);
  if (weight <= 1e-5) return c;
  const float factor = p.sat_shift > 0.0 ? 1.0 + p.sat_shift * weight * (1.0 - hsl.y) : 1.0 + p.sat_shift * weight;
  const float dl = p.lum_shift * weight;
  float l = hsl.z;
  if (dl > 1e-5) {
    l = pow(max(hsl.z, 1e-6), 1.0 / (1.0 + 0.8 * dl));
  } else if (dl < -1e-5) {
    l = max(hsl.z * (1.0 + 0.45 * dl), 0.0);
  }
  const vec3 out_hsl = vec3(wrap_hue(hsl.x + 30.0 * p.hue_shift * weight), clamp(hsl.y * factor, 0.0, 1.0), max(l, 0.0));
  return max(grade_from_hsl(out_hsl), vec3(0.0));
}

vec3 apply_tint(vec3 c, float hue, float sat, float weight) {
  if (sat < 1e-5 || weight < 1e-5) return c;
  const vec3 t = grade_hue_colour(hue, 0.0, 1.0);
  const float old = max(pp_luminance(c), 0.0);
  const float amount = weight * sat * clamp(old, 0.03, 1.0) * 0.70;
  c = max(c + (t - 0.5) * 2.0 * amount, vec3(0.0));
  const float now = pp_luminance(c);
  if (now > 1e-6) c *= clamp(old / now, 0.5, 2.0);
  return c;
}

vec3 apply_wheels(vec3 c) {
  const float lum = pp_luminance(c);
  const float mid = 0.5 - 0.35 * p.balance;
  const float spread = 0.10 + 0.40 * p.blending;
  float hw = smoothstep(mid - spread, mid + spread, lum);
  float sw = 1.0 - hw;
  float mw = 4.0 * sw * hw;
  const float total = sw + mw + hw;
  sw /= total;
  mw /= total;
  hw /= total;
  c = apply_tint(c, p.sh_hue, p.sh_sat, sw);
  c = apply_tint(c, p.mt_hue, p.mt_sat, mw);
  c = apply_tint(c, p.hi_hue, p.hi_sat, hw);
  c = apply_tint(c, p.global_hue, p.global_sat, 1.0);
  return c + (p.sh_lum * sw + p.mt_lum * mw + p.hi_lum * hw + p.global_lum) * 0.20;
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  vec3 c = input_pixel(idx);
  if (any_hsl_value()) c = apply_zones(c);
  if (abs(p.hue_shift) > 1e-5 || abs(p.sat_shift) > 1e-5 || abs(p.lum_shift) > 1e-5) c = apply_colour_editor(c);
  write_pixel(idx, max(apply_wheels(c), vec3(0.0)));
}
