#version 450
#extension GL_GOOGLE_include_directive : require
// The first grading pass on linear ProPhoto pixels: calibration, shadow tint, white balance, exposure,
// dehaze, brightness, contrast, and blacks and whites.
#include "element_index.glsl"
#include "colour.glsl"
#include "lab.glsl"
#include "white_balance.glsl"
#include "grade_params.glsl"
#include "blacks_whites.glsl"

// The colour after the steps ahead of dehaze.
vec3 stacked_colour(uint index) {
  vec3 c = input_pixel(index);
  c = max(vec3(dot(p.calib_0, c), dot(p.calib_1, c), dot(p.calib_2, c)), vec3(0.0));
  if (abs(p.shadow_tint) > 1e-5) {
    const float lum = pp_luminance(c);
    const float w = lum < 0.5 ? (1.0 - lum / 0.5) * (1.0 - lum / 0.5) : 0.0;
    if (w > 0.0) {
      const float shift = p.shadow_tint * w * 0.08;
      c = max(vec3(c.r + 0.5 * shift, c.g - shift, c.b + 0.5 * shift), vec3(0.0));
    }
  }
  if (abs(p.temp) > 0.0001 || abs(p.tint) > 0.0001) {
    const vec3 lin = clamp(pp_to_lin_srgb(c), 0.0, 1.0);
    const vec3 encoded = vec3(lin_to_srgb(lin.r), lin_to_srgb(lin.g), lin_to_srgb(lin.b));
    const vec3 balanced = wb_adapt(encoded, p.wb_0, p.wb_1, p.wb_2);
    c = max(lin_srgb_to_pp(vec3(srgb_to_lin(balanced.r), srgb_to_lin(balanced.g), srgb_to_lin(balanced.b))),
            vec3(0.0));
  }
  if (p.exp_mul != 1.0) c *= p.exp_mul;
  return c;
}

vec3 apply_dehaze(vec3 c, float smooth_dark) {
  const float df = sign(p.dehaze) * min(pow(abs(p.dehaze), 0.88) * 1.12, 1.0);
  const float a = max(p.dehaze_airlight, 0.0001);
  const float dark_n = clamp(smooth_dark / a, 0.0001, 1.0);
  if (p.dehaze < 0.0) {
    const float veil = min(-df * 0.58 * 1.45 * (0.28 + 0.72 * dark_n), 0.82);
    return c * (1.0 - veil) + a * veil;
  }
  const float tr = max(1.0 - 0.96 * df * 0.58 * dark_n, 0.06);
  c = (c - a * (1.0 - tr)) / tr;
  const float k = df * 0.07 * (1.0 - 0.4 * dark_n);
  if (k < 1e-6) return c;
  const vec3 s = pp_to_lin_srgb(c);
  const float w = k * clamp(dot(s, vec3(0.2126, 0.7152, 0.0722)), 0.0, 1.0);
  return lin_srgb_to_pp(vec3(max(s.r * (1.0 - 0.5 * w), 0.0), s.g * (1.0 - 0.08 * w), min(s.b * (1.0 + 0.65 * w), 4.0)));
}

vec3 apply_brightness(vec3 c) {
  const float X = dot(vec3(0.7976749, 0.1351917, 0.0313534), c);
  const float Y = pp_luminance(c);
  const float Z = 0.82521 * c.b;
  const float fy = lab_f(max(Y, 0.0));
  float L = 116.0 * fy - 16.0;
  const float A = 500.0 * (lab_f(max(X / 0.96422, 0.0)) - fy);
  const float B = 200.0 * (fy - lab_f(max(Z / 0.82521, 0.0)));
  const float lt = L / 100.0;
  L = clamp(L + p.brightness_amt * 4.0 * lt * (1.0 - lt), 0.0, 100.0);
  const float gy = (L + 16.0) / 116.0;
  const float X2 = 0.96422 * lab_f_inverse(A / 500.0 + gy);
  const float Y2 = lab_f_inverse(gy);
  const float Z2 = 0.82521 * lab_f_inverse(gy - B / 200.0);
  return max(vec3(1.3459434 * X2 - 0.25560752 * Y2 - 0.05111183 * Z2,
                  -0.5445988 * X2 + 1.5081673 * Y2 + 0.02053511 * Z2, 1.2118127 * Z2),
             vec3(0.0));
}

float apply_contrast(float q, float cg) {
  float c = clamp(q, 0.0, 1.0);
  c = c > 0.5 ? 1.0 - 0.5 * pow(max(2.0 * (1.0 - c), 0.0), cg) : 0.5 * pow(2.0 * c, cg);
  return q <= 1.0 ? c : c + (q - 1.0) * cg;
}

void main() {
  const uint idx = element_index();
  if (idx >= p.width * p.height) return;
  const bool dehaze_on = abs(p.dehaze) > 1e-5;
  const int x = int(idx % p.width);
  const int y = int(idx / p.width);
  // One call site for the stacked colour keeps it inlined once.
  vec3 c = vec3(0.0);
  float dark_sum = 0.0;
  const int taps = dehaze_on ? 9 : 1;
  for (int k = 0; k < taps; ++k) {
    const ivec2 offset = dehaze_on ? ivec2(k % 3 - 1, k / 3 - 1) : ivec2(0);
    const int nx = clamp(x + offset.x, 0, int(p.width) - 1);
    const int ny = clamp(y + offset.y, 0, int(p.height) - 1);
    const vec3 s = stacked_colour(uint(ny) * p.width + uint(nx));
    if (offset == ivec2(0)) c = s;
    dark_sum += min(s.r, min(s.g, s.b));
  }
  if (dehaze_on) c = apply_dehaze(c, dark_sum / 9.0);
  c = max(c, vec3(0.0));
  const float mx = max(c.r, max(c.g, c.b));
  const float mn = min(c.r, min(c.g, c.b));
  if (abs(p.brightness_amt) > 1e-5 && mx >= 1e-12 && !(mn > 0.999 && mx - mn < 0.001)) c = apply_brightness(c);
  vec3 g = pp_to_gamma(max(c, vec3(0.0)));
  if (abs(p.contrast_g - 1.0) > 1e-5)
    g = vec3(apply_contrast(g.r, p.contrast_g), apply_contrast(g.g, p.contrast_g), apply_contrast(g.b, p.contrast_g));
  const vec3 lin = pp_from_gamma(g);
  const float y0 = pp_luminance(lin);
  const float ratio = y0 > 1e-9 ? map_blacks_whites(y0, p.blacks, p.whites) / y0 : 1.0;
  g = pp_to_gamma(max(lin * ratio, vec3(0.0)));
  write_pixel(idx, pp_from_gamma(max(g, vec3(0.0))));
}
