// The first grading pass on the GPU against a host port of its shader, case by case at the edges of each
// step: the white-balance threshold, the brightness skips near black and white, the blacks clamp, the haze
// veil cap, contrast above 1 and the exposure gain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/color_grading/gpu_grade_params.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/shader_colour_port.h"
#include "portrait_retouching/shared/white_balance_adaptation.h"

namespace engine::testing {
namespace {

using GpuGradePart1 = GpuTest;
using shader_port::clampf;
using shader_port::dot3;
using shader_port::from_gamma;
using shader_port::max0;
using shader_port::pp_luminance;
using shader_port::to_gamma;
using shader_port::Vec3;

// The pass's arithmetic on the host, in single precision, from its GLSL.
namespace port {

// The two branches meet at the threshold, where both give 6/29, about 0.2069, so there is no step
// in the curve. The linear branch keeps the slope finite near zero, and an input of 0 gives 4/29
// rather than 0.
float lab_f(float t) { return t > 0.008856452f ? std::cbrt(t) : t / (3.0f * 0.04280618f) + 4.0f / 29.0f; }
// The threshold is the forward function's value at its own threshold, so a number goes back
// through the branch it came from. Changing a constant in one function means changing it in the
// other.
float lab_f_inverse(float t) { return t > 6.0f / 29.0f ? t * t * t : 3.0f * 0.04280618f * (t - 4.0f / 29.0f); }

// Applies the steps that depend on one pixel alone: calibration matrix (stored row by row), shadow
// tint, white balance, exposure. It is separate from part1 because dehaze needs the same result
// for the neighbours too.
Vec3 stacked_colour(Vec3 c, const ColorGradeParams& p) {
  const ColorGradeScalars& s = p.scalars;
  const auto& m = p.calibration;
  c = max0({dot3({m[0], m[1], m[2]}, c), dot3({m[3], m[4], m[5]}, c), dot3({m[6], m[7], m[8]}, c)});
  if (std::abs(s.shadow_tint) > 1e-5f) {
    const float lum = pp_luminance(c);
    // The weight is the square of a ramp from 1 at black down to 0 at luminance 0.5. A luminance
    // of 0.25 gives 0.5 squared, so 0.25.
    const float w = lum < 0.5f ? (1.0f - lum / 0.5f) * (1.0f - lum / 0.5f) : 0.0f;
    if (w > 0.0f) {
      const float shift = s.shadow_tint * w * 0.08f;
      // Green moves against red and blue. With shadow_tint -1 and full weight the shift is -0.08,
      // so red and blue each lose 0.04 and green gains 0.08.
      c = max0({c[0] + 0.5f * shift, c[1] - shift, c[2] + 0.5f * shift});
    }
  }
  // Either slider alone opens the branch. Below the threshold the colour also escapes the clamp
  // inside, so values above 1 survive.
  if (std::abs(s.temp) > 0.0001f || std::abs(s.tint) > 0.0001f) {
    const Vec3 lin = shader_port::pp_to_lin_srgb(c);
    Vec3 encoded{};
    // The adaptation works on encoded sRGB between 0 and 1, so anything outside that range is cut
    // off here.
    for (std::size_t i = 0; i < 3; ++i) encoded[i] = shader_port::lin_to_srgb(clampf(lin[i], 0.0f, 1.0f));
    const Vec3 balanced = shader_port::wb_adapt(encoded, p.white_balance);
    c = max0(shader_port::lin_srgb_to_pp({shader_port::srgb_to_lin(balanced[0]), shader_port::srgb_to_lin(balanced[1]),
                                          shader_port::srgb_to_lin(balanced[2])}));
  }
  // Exposure comes after the white-balance clamp, so a gain can still carry values above 1 into
  // the later steps.
  if (s.exp_mul != 1.0f)
    for (float& v : c) v *= s.exp_mul;
  return c;
}

// Negative amounts blend the colour towards the airlight and positive ones remove that blend.
// smooth_dark is the 3x3 mean of the smallest channel, computed by part1, which calls this only
// when the amount is not near zero.
Vec3 dehaze(Vec3 c, float smooth_dark, const ColorGradeScalars& s) {
  // The strength saturates before the end of the slider: an amount of 1 gives 1.12, cut to 1, and
  // so does anything from about 0.88 up. df carries the sign.
  const float df = (s.dehaze > 0.0f ? 1.0f : -1.0f) * std::min(std::pow(std::abs(s.dehaze), 0.88f) * 1.12f, 1.0f);
  const float a = std::max(s.dehaze_airlight, 0.0001f);
  const float dark_n = clampf(smooth_dark / a, 0.0001f, 1.0f);
  if (s.dehaze < 0.0f) {
    // At df -1 and dark_n 1 the product is 0.58 * 1.45 = 0.841, so the cap of 0.82 takes over. A
    // channel of 0.9 with airlight 0.6 then becomes 0.9 * 0.18 + 0.6 * 0.82 = 0.654.
    const float veil = std::min(-df * 0.58f * 1.45f * (0.28f + 0.72f * dark_n), 0.82f);
    for (float& v : c) v = v * (1.0f - veil) + a * veil;
    return c;
  }
  const float tr = std::max(1.0f - 0.96f * df * 0.58f * dark_n, 0.06f);
  // Solves v = clear * tr + a * (1 - tr) for the clear colour. Channels darker than a * (1 - tr)
  // come out negative here, and part1 floors what is left of them after the return.
  for (float& v : c) v = (v - a * (1.0f - tr)) / tr;
  const float k = df * 0.07f * (1.0f - 0.4f * dark_n);
  if (k < 1e-6f) return c;
  const Vec3 l = shader_port::pp_to_lin_srgb(c);
  // The weight grows with luminance, and the clamp keeps it at k or less for values above 1. Red
  // and green are then lowered and blue raised: a weight of 0.05 scales them by 0.975, 0.996 and
  // 1.0325.
  const float w = k * clampf(dot3(l, {0.2126f, 0.7152f, 0.0722f}), 0.0f, 1.0f);
  return shader_port::lin_srgb_to_pp(
      {std::max(l[0] * (1.0f - 0.5f * w), 0.0f), l[1] * (1.0f - 0.08f * w), std::min(l[2] * (1.0f + 0.65f * w), 4.0f)});
}

// Moves only the lightness of Lab, against the D50 white, and rebuilds the colour with the same a
// and b. part1 keeps black and near-white neutral pixels away from it.
Vec3 brightness(const Vec3& c, float amount) {
  const float x = dot3({0.7976749f, 0.1351917f, 0.0313534f}, c);
  const float y = pp_luminance(c);
  const float z = 0.82521f * c[2];
  const float fy = lab_f(std::max(y, 0.0f));
  float l = 116.0f * fy - 16.0f;
  const float a = 500.0f * (lab_f(std::max(x / 0.96422f, 0.0f)) - fy);
  const float b = 200.0f * (fy - lab_f(std::max(z / 0.82521f, 0.0f)));
  const float lt = l / 100.0f;
  // The parabola is 0 at lightness 0 and 100 and peaks at 50, where an amount of 0.8 gives 50.8.
  // Lightness above 100 is pulled down to 100, so a near-white pixel of 1.2 would change if part1
  // did not skip it.
  l = clampf(l + amount * 4.0f * lt * (1.0f - lt), 0.0f, 100.0f);
  const float gy = (l + 16.0f) / 116.0f;
  const float x2 = 0.96422f * lab_f_inverse(a / 500.0f + gy);
  const float y2 = lab_f_inverse(gy);
  const float z2 = 0.82521f * lab_f_inverse(gy - b / 200.0f);
  return max0({1.3459434f * x2 - 0.25560752f * y2 - 0.05111183f * z2, -0.5445988f * x2 + 1.5081673f * y2 + 0.02053511f * z2,
               1.2118127f * z2});
}

// An S-curve around 0.5 on gamma-encoded values, continued above 1 as a straight line of slope cg.
// With cg 2, 0.25 becomes 0.125, 0.75 becomes 0.875 and 1.5 becomes 1 + 0.5 * 2 = 2.
float contrast(float q, float cg) {
  float c = clampf(q, 0.0f, 1.0f);
  c = c > 0.5f ? 1.0f - 0.5f * std::pow(std::max(2.0f * (1.0f - c), 0.0f), cg) : 0.5f * std::pow(2.0f * c, cg);
  return q <= 1.0f ? c : c + (q - 1.0f) * cg;
}

// Offsets (1/255 units) at the curve nodes, interpolated linearly.
float curve_offset(float t, const std::vector<float>& xs, const std::vector<float>& ds) {
  // The nodes must ascend and end at 255; the clamp then guarantees that some interval matches.
  // With the raised-blacks table, position 32 lies halfway between nodes 0 and 64 and yields 10.5
  // / 255.
  const float x = clampf(t * 255.0f, 0.0f, 255.0f);
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    if (x <= xs[i + 1]) {
      const float u = xs[i + 1] - xs[i] <= 1e-9f ? 0.0f : (x - xs[i]) / (xs[i + 1] - xs[i]);
      return (ds[i] + u * (ds[i + 1] - ds[i])) / 255.0f;
    }
  }
  return 0.0f;
}

float blacks_whites(float y, float blacks, float whites) {
  constexpr float kYMax = 1.03975396f;
  static const std::vector<float> raised_whites_x{0, 51, 102, 153, 204, 217, 255};
  static const std::vector<float> raised_whites_d{0, 9, 35.5f, 54.5f, 50, 38, 0};
  static const std::vector<float> lowered_whites_x{0, 51, 102, 153, 204, 242, 255};
  static const std::vector<float> lowered_whites_d{0, 1, 5, 12.5f, 21.5f, 23, 0};
  static const std::vector<float> blacks_x{0, 64, 128, 191, 255};
  static const std::vector<float> raised_blacks_d{0, 21, 18, 6.5f, 0};
  static const std::vector<float> lowered_blacks_d{0, 59.5f, 37.5f, 14.5f, 0};
  // Luminance past the end is returned untouched, while values between 1 and the end land on t =
  // 1, where the tables' offset is 0. With a slider set, 1.02 therefore comes back as 1 but 1.05
  // stays 1.05.
  if (y > kYMax) return y;
  y = std::max(y, 0.0f);
  if (std::abs(blacks) < 1e-6f && std::abs(whites) < 1e-6f) return y;
  float t = clampf(std::min(std::pow(y, 1.0f / 1.8f), 1.0f), 0.0f, 1.0f);
  const float b = clampf(blacks, -1.0f, 1.0f);
  const float w = clampf(whites, -1.0f, 1.0f);
  // Both tables hold positive offsets and the sign of b gives the direction. Blacks -1 at position
  // 64 subtracts 59.5 and leaves 4.5. Whites run afterwards and look up the t that blacks has
  // already moved.
  if (std::abs(b) > 1e-6f)
    t = b > 0.0f ? std::min(t + b * curve_offset(t, blacks_x, raised_blacks_d), 1.0f)
                 : std::max(t + b * curve_offset(t, blacks_x, lowered_blacks_d), 0.0f);
  if (std::abs(w) > 1e-6f)
    t = w > 0.0f ? std::min(t + w * curve_offset(t, raised_whites_x, raised_whites_d), 1.0f)
                 : std::max(t + w * curve_offset(t, lowered_whites_x, lowered_whites_d), 0.0f);
  return std::min(std::pow(std::max(t, 0.0f), 1.8f), kYMax);
}

// Reads three interleaved floats without a bounds check; the caller has to clamp the coordinates.
Vec3 pixel_at(const WorkingRgb& image, int x, int y) {
  const float* px = image.data.data() + (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3;
  return {px[0], px[1], px[2]};
}

Vec3 part1(const WorkingRgb& image, int x, int y, const ColorGradeParams& p) {
  const ColorGradeScalars& s = p.scalars;
  const bool dehaze_on = std::abs(s.dehaze) > 1e-5f;
  Vec3 c = stacked_colour(pixel_at(image, x, y), p);
  if (dehaze_on) {
    float dark_sum = 0.0f;
    for (int k = 0; k < 9; ++k) {
      // k walks the 3x3 block, with k % 3 as the column and k / 3 as the row, and the edges
      // repeat. In a one-row image each column is therefore counted three times.
      const int nx = std::clamp(x + k % 3 - 1, 0, static_cast<int>(image.width) - 1);
      const int ny = std::clamp(y + k / 3 - 1, 0, static_cast<int>(image.height) - 1);
      // Neighbours go through the same steps as the centre, so the dark value is on the scale of
      // the colour being dehazed.
      const Vec3 n = stacked_colour(pixel_at(image, nx, ny), p);
      dark_sum += std::min(n[0], std::min(n[1], n[2]));
    }
    c = dehaze(c, dark_sum / 9.0f, s);
  }
  c = max0(c);
  const float mx = std::max(c[0], std::max(c[1], c[2]));
  const float mn = std::min(c[0], std::min(c[1], c[2]));
  // The white skip needs both a smallest channel above 0.999 and a spread below 0.001. (0.9995,
  // 0.9995, 0.9999) is skipped, whereas (0.9995, 0.9995, 1.0006) has a spread of 0.0011 and is
  // processed.
  if (std::abs(s.brightness_amt) > 1e-5f && mx >= 1e-12f && !(mn > 0.999f && mx - mn < 0.001f))
    c = brightness(c, s.brightness_amt);
  Vec3 g = {to_gamma(c[0]), to_gamma(c[1]), to_gamma(c[2])};
  if (std::abs(s.contrast_g - 1.0f) > 1e-5f)
    for (float& v : g) v = contrast(v, s.contrast_g);
  const Vec3 lin = {from_gamma(g[0]), from_gamma(g[1]), from_gamma(g[2])};
  const float y0 = pp_luminance(lin);
  // One ratio scales all three channels, so their proportions stay as they were. The guard avoids
  // dividing by a luminance of zero and leaves such pixels as they are, even with raised blacks.
  const float ratio = y0 > 1e-9f ? blacks_whites(y0, s.blacks, s.whites) / y0 : 1.0f;
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = from_gamma(to_gamma(std::max(lin[i] * ratio, 0.0f)));
  return out;
}

}  // namespace port

// Each case holds a name, its pixels, a setter for the scalars and the least_move handed to the
// comparison. That last value is 0 where the step under test is skipped.
TEST_F(GpuGradePart1, EachStepMatchesItsPortAtItsEdges) {
  const std::vector<Vec3> mixed = {{0.02f, 0.05f, 0.01f}, {0.3f, 0.2f, 0.1f}, {0.6f, 0.65f, 0.7f}, {0.9f, 0.4f, 0.95f}};
  const PassCase<ColorGradeScalars> cases[] = {
      {"temperature 0.00005 is below the pass's threshold", mixed, [](ColorGradeScalars& s) { s.temp = 0.00005f; }, 0.0f},
      {"temperature 0.00015 is above it", mixed, [](ColorGradeScalars& s) { s.temp = 0.00015f; }, 1e-5f},
      {"warm and green", mixed, [](ColorGradeScalars& s) { s.temp = 0.8f, s.tint = -0.6f; }, 1e-3f},
      {"full cool magenta", mixed, [](ColorGradeScalars& s) { s.temp = -1.0f, s.tint = 1.0f; }, 1e-3f},
      {"brightness skips black and near white",
       {{0.0f, 0.0f, 0.0f}, {0.9995f, 0.9995f, 0.9999f}, {1.2f, 1.2f, 1.2005f}},
       [](ColorGradeScalars& s) { s.brightness_amt = 0.8f; },
       0.0f},
      {"brightness just inside the skips",
       {{1e-6f, 1e-6f, 1e-6f}, {0.998f, 0.9995f, 0.9999f}, {0.9995f, 0.9995f, 1.0006f}},
       [](ColorGradeScalars& s) { s.brightness_amt = 0.8f; },
       1e-5f},
      {"brightness down", mixed, [](ColorGradeScalars& s) { s.brightness_amt = -1.0f; }, 1e-3f},
      {"blacks 2 acts as blacks 1", mixed, [](ColorGradeScalars& s) { s.blacks = 2.0f; }, 1e-3f},
      {"blacks -1 and whites 1", mixed, [](ColorGradeScalars& s) { s.blacks = -1.0f, s.whites = 1.0f; }, 1e-3f},
      {"whites -1 leaves luminance above the curve's end",
       {{1.1f, 1.05f, 1.2f}, {0.8f, 0.8f, 0.8f}},
       [](ColorGradeScalars& s) { s.whites = -1.0f; },
       1e-3f},
      {"haze -1 reaches the veil cap of 0.82",
       {{0.9f, 0.9f, 0.9f}, {0.95f, 0.92f, 0.99f}, {0.85f, 0.9f, 0.88f}},
       [](ColorGradeScalars& s) { s.dehaze = -1.0f, s.dehaze_airlight = 0.6f; },
       1e-3f},
      {"dehaze 1 with the transmission floor", mixed,
       [](ColorGradeScalars& s) { s.dehaze = 1.0f, s.dehaze_airlight = 0.2f; }, 1e-3f},
      {"contrast 2 on values above 1",
       {{1.5f, 1.5f, 1.5f}, {1.5f, 0.2f, 0.7f}, {0.25f, 0.5f, 0.75f}},
       [](ColorGradeScalars& s) { s.contrast_g = 2.0f; },
       1e-3f},
      {"exposure gain", mixed, [](ColorGradeScalars& s) { s.exp_mul = 2.5f; }, 1e-3f},
      {"shadow tint", mixed, [](ColorGradeScalars& s) { s.shadow_tint = -1.0f; }, 1e-3f},
  };
  for (const PassCase<ColorGradeScalars>& c : cases) {
    const WorkingRgb image = pixel_row(c.pixels);
    ColorGradeParams params = neutral_grade_params(image.width, 1);
    c.set(params.scalars);
    // Derived from the temperature and tint the case has just set, so it must follow c.set;
    // computed earlier it would belong to the neutral values.
    params.white_balance = white_balance_adaptation_rows(params.scalars.temp, params.scalars.tint);
    const WorkingRgb gpu = run_block_pass(image, "color_grade_part1", params);
    // The pass's gamma round trip moves an untouched value by float noise.
    expect_pass_matches_port(
        c.name, image, gpu, [&](uint32_t x) { return port::part1(image, static_cast<int>(x), 0, params); }, c.least_move,
        1e-5f);
  }
}

}  // namespace
}  // namespace engine::testing
