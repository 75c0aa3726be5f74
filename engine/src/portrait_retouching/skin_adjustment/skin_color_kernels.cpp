/*
 * Computes single-pixel colour changes, converting each linear ProPhoto pixel to the space where
 * the change is simple and back again. Brightening and hue turning work in HSV, the preset colour
 * in L*a*b*, and the lifts on sRGB channels. Most kernels return the pixel untouched when its mask
 * value or weight is too low, which spares it the conversion losses. No state is kept between
 * calls, so pixels can be processed in any order.
 */
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "portrait_retouching/color_grading/white_balance.h"

namespace engine {
namespace {

// The CIE constants (6/29)³, 3 · (6/29)², 4/29 and 6/29. They must stay consistent: at the edge
// both branches of lab_f give about 0.2069, where lab_f_inverse switches too.
constexpr float kLabEpsilon = 0.008856452f;
constexpr float kLabKappaInverse = 0.12841856f;
constexpr float kLabOffset = 0.13793103f;
constexpr float kLabInverseEdge = 0.20689656f;
constexpr float kD50WhiteX = 0.96422f;
constexpr float kD50WhiteZ = 0.82521f;

// NaN fails the comparison and becomes 0.
float unit_clamp(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

float lab_f(float t) { return t > kLabEpsilon ? std::cbrt(t) : t / kLabKappaInverse + kLabOffset; }
float lab_f_inverse(float t) { return t > kLabInverseEdge ? t * t * t : (t - kLabOffset) * kLabKappaInverse; }

float max_channel(Rgb3f c) { return std::max({c[0], c[1], c[2]}); }
float luma601(Rgb3f c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// Brings a hue that left 0..360 by less than a turn back into it.
float wrap_hue(float h) {
  if (h < 0.0f) return h + 360.0f;
  if (h >= 360.0f) return h - 360.0f;
  return h;
}

// Piecewise weight whose pieces meet at the joins: 0.2 at luma 0, 0.4 at 0.2, 0.7 at 0.4, 0.9 at
// 0.6 and 1.0 at 1. Changing one piece means adjusting its neighbours, or a visible step appears
// in smooth skin.
float whitening_weight_of_luma(float y) {
  if (y < 0.2f) return y + 0.2f;
  if (y < 0.4f) return (y - 0.2f) / 0.2f * 0.3f + 0.4f;
  if (y < 0.6f) return 0.7f + 0.2f * skin_smoothstep((y - 0.4f) / 0.2f);
  return (y - 0.6f) / 0.4f * 0.1f + 0.9f;
}

constexpr std::array<std::array<uint8_t, 3>, 8> kSkinPresetColours{{
    {255, 255, 255},
    {236, 216, 218},
    {234, 246, 251},
    {242, 227, 206},
    {171, 128, 119},
    {174, 128, 104},
    {110, 84, 77},
    {109, 70, 58},
}};

}  // namespace

// Example: (0.8, 0.6, 0.5) has v = 0.8 and c = 0.3, hence s = 0.375 and h = 60 · 0.1 / 0.3 = 20.
// Below epsilon, v gives saturation 0 and c gives hue 0, which avoids dividing by almost nothing.
Hsv skin_rgb_to_hsv(Rgb3f rgb, float epsilon) {
  const auto [r, g, b] = rgb;
  const float v = max_channel(rgb);
  const float c = v - std::min({r, g, b});
  Hsv out{0.0f, v < epsilon ? 0.0f : c / v, v};
  if (c < epsilon) return out;
  if (std::fabs(v - r) < epsilon) {
    out.h = 60.0f * std::fmod((g - b) / c, 6.0f);
  } else if (std::fabs(v - g) < epsilon) {
    out.h = 60.0f * ((b - r) / c + 2.0f);
  } else {
    out.h = 60.0f * ((r - g) / c + 4.0f);
  }
  // Red with more blue than green lands below 0: (0.8, 0.5, 0.6) gives −20, stored as 340.
  if (out.h < 0.0f) out.h += 360.0f;
  return out;
}

// Expects h within 0..360; 360 itself falls to the last branch with x = 0 and gives the same red
// as 0. For h = 20, s = 0.375, v = 0.8: c = 0.3, x = 0.1, m = 0.5, so the result is (0.8, 0.6,
// 0.5).
Rgb3f skin_hsv_to_rgb(Hsv hsv) {
  const float c = hsv.v * hsv.s;
  const float x = c * (1.0f - std::fabs(std::fmod(hsv.h / 60.0f, 2.0f) - 1.0f));
  const float m = hsv.v - c;
  Rgb3f rgb;
  if (hsv.h < 60.0f) {
    rgb = {c, x, 0.0f};
  } else if (hsv.h < 120.0f) {
    rgb = {x, c, 0.0f};
  } else if (hsv.h < 180.0f) {
    rgb = {0.0f, c, x};
  } else if (hsv.h < 240.0f) {
    rgb = {0.0f, x, c};
  } else if (hsv.h < 300.0f) {
    rgb = {x, 0.0f, c};
  } else {
    rgb = {c, 0.0f, x};
  }
  return {rgb[0] + m, rgb[1] + m, rgb[2] + m};
}

Rgb3f working_pixel_to_lab(Rgb3f p) {
  const Matrix3f& m = prophoto_to_xyz_d50_matrix();
  // The constant 0 must stay the first argument: std::max returns it when the other is NaN.
  const float x = std::max(0.0f, (m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2]) / kD50WhiteX);
  const float y = std::max(0.0f, m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2]);
  // In the ProPhoto matrix Z depends on blue alone, with the white's Z as factor, so dividing by
  // the white leaves the blue channel.
  const float z = std::max(0.0f, p[2]);
  const float fy = lab_f(y);
  return {116.0f * fy - 16.0f, 500.0f * (lab_f(x) - fy), 200.0f * (fy - lab_f(z))};
}

Rgb3f lab_to_working_pixel(Rgb3f lab) {
  const float fy = (lab[0] + 16.0f) / 116.0f;
  const Rgb3f xyz{kD50WhiteX * lab_f_inverse(fy + lab[1] / 500.0f), lab_f_inverse(fy),
                  kD50WhiteZ * lab_f_inverse(fy - lab[2] / 200.0f)};
  const Matrix3f& m = xyz_d50_to_prophoto_matrix();
  Rgb3f out;
  for (std::size_t r = 0; r < 3; ++r) {
    const float v = m[r][0] * xyz[0] + m[r][1] * xyz[1] + m[r][2] * xyz[2];
    out[r] = v > 0.0f ? v : 0.0f;
  }
  return out;
}

float skin_smoothstep(float x) {
  const float t = unit_clamp(x);
  return t * t * (3.0f - 2.0f * t);
}

float skin_luma_byte(Rgb3f working) { return luma601(working_pixel_to_srgb(working)) * 255.0f; }

Rgb3f skin_brighten_kernel(Rgb3f pixel, float m, float s) {
  Hsv hsv = skin_rgb_to_hsv(working_pixel_to_srgb_linear(pixel), 1e-5f);
  // Nothing below v = 0.2, then a slow rise: v = 0.6 gives 0.5^1.5 ≈ 0.35. With m = 1 and s = 0.5
  // that pixel goes to about 0.685; hue and saturation stay.
  const float weight = hsv.v < 0.2f ? 0.0f : std::pow(unit_clamp((hsv.v - 0.2f) / 0.8f), 1.5f);
  hsv.v += (1.0f - hsv.v) * m * s * weight * 1.2f;
  return srgb_linear_to_working(skin_hsv_to_rgb(hsv));
}

float skin_row_kernel_b(Rgb3f pixel, float m) {
  const float c = max_channel(working_pixel_to_srgb_plain(pixel));
  // Example: brightest channel 0.8 under mask 0.5 gives 0.5 · 0.5 = 0.25.
  return m > 0.1f && c > 0.6f ? (c - 0.6f) / 0.4f * m : 0.0f;
}

Rgb3f skin_sheen_lift_kernel(Rgb3f pixel, float h, float k) {
  if (!(h > 0.01f)) return pixel;
  Rgb3f plain = working_pixel_to_srgb_plain(pixel);
  for (float& c : plain) c += (1.0f - c) * h * k;
  return srgb_plain_to_working(plain);
}

Rgb3f whitening_kernel(Rgb3f pixel, float m, float s) {
  Rgb3f linear = working_pixel_to_srgb_linear(pixel);
  const float e = whitening_weight_of_luma(luma601(linear)) * m;
  for (float& c : linear) c += (1.0f - c) * e * s;
  return srgb_linear_to_working(linear);
}

Rgb3f tone_level_kernel(Rgb3f pixel, float b, float l, const ToneLevelTarget& target) {
  if (!(b >= kSkinProcessThreshold) || !(l < target.target_luma)) return pixel;
  const float n = unit_clamp(1.0f - l / (target.target_luma + 1e-5f));
  const float lift = target.strength * std::pow(n, target.gamma);
  // With a face reference the lift covers a share of the remaining gap, and capping it at 1 stops
  // it at the target. The other form adds a share of the target itself and is bounded by 255
  // below.
  const float raised = target.face_reference ? l + std::min(lift, 1.0f) * (target.target_luma - l)
                                             : l + lift * target.target_luma;
  const float ratio = std::min(std::max(raised, 0.0f), 255.0f) / (l + 1e-5f);
  const Rgb3f plain = working_pixel_to_srgb_plain(pixel);
  const Rgb3f lifted = srgb_plain_to_working({plain[0] * ratio, plain[1] * ratio, plain[2] * ratio});
  // Scaling by the green channel gives dark pixels less of the lift, even under a full mask.
  const float w = unit_clamp(b * plain[1]);
  Rgb3f out;
  for (std::size_t c = 0; c < 3; ++c) out[c] = pixel[c] * (1.0f - w) + lifted[c] * w;
  return out;
}

Rgb3f hue_pull_kernel(Rgb3f pixel, float b, float median_luma, float hue, float degree) {
  if (!(b >= kSkinProcessThreshold) || !(skin_luma_byte(pixel) >= 0.5f * median_luma)) return pixel;
  Hsv hsv = skin_rgb_to_hsv(working_pixel_to_srgb_plain(pixel), 1e-6f);
  float delta = hue - hsv.h;
  // Takes the short way round the circle: from 350 to 10 the raw −340 becomes +20.
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  if (!(std::fabs(delta) <= 30.0f)) return pixel;
  hsv.h = wrap_hue(hsv.h + delta * unit_clamp(b * degree));
  return srgb_plain_to_working(skin_hsv_to_rgb(hsv));
}

Rgb3f masked_white_balance_kernel(Rgb3f pixel, float m, const PreparedWhiteBalance& balance) {
  if (!(m >= kSkinProcessThreshold)) return pixel;
  const Rgb3f balanced = white_balance_pixel(balance, pixel);
  const float k = std::min(m, 1.0f);
  return {pixel[0] + k * (balanced[0] - pixel[0]), pixel[1] + k * (balanced[1] - pixel[1]),
          pixel[2] + k * (balanced[2] - pixel[2])};
}

Rgb3f skin_row_kernel_a(Rgb3f pixel, float m, float strength, float target_a, float target_b) {
  if (!(m >= kSkinProcessThreshold)) return pixel;
  Rgb3f lab = working_pixel_to_lab(pixel);
  // Full mask and strength 1 close 58% of the distance: a* 10 with target 20 becomes 15.8.
  const float k = std::min(m, 1.0f) * strength * 0.58f;
  lab[1] += (target_a - lab[1]) * k;
  lab[2] += (target_b - lab[2]) * k;
  return lab_to_working_pixel(lab);
}

std::optional<std::pair<float, float>> skin_preset_target(uint32_t index) {
  // Index 0 must be refused before the subtraction below, which would wrap it.
  if (index < 1 || index > kSkinPresetColours.size()) return std::nullopt;
  const auto& rgb = kSkinPresetColours[index - 1];
  const Rgb3f lab = working_pixel_to_lab(
      srgb_pixel_to_working({rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f}));
  return std::pair{lab[1], lab[2]};
}

}  // namespace engine
