/*
 * Turns the linear image into three encoded planes. The sliders become one read-only settings
 * struct, then each row is cut into runs of up to 256 pixels. Within a run, exposure, dehaze and
 * brightness work on linear values a pixel at a time, encoding and contrast go through a channel
 * at a time, and blacks/whites takes the encoded triple again. Each step expects the domain the
 * previous one leaves, so their order is fixed. Dehaze reads neighbouring pixels from the
 * untouched input, so no run depends on another's output.
 */
#include "portrait_retouching/color_grading/tone_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// Blacks/whites neither touch a pixel above this luminance nor lift one beyond it.
constexpr float kBlacksWhitesCeiling = 1.0397539f;

// Borrows two arrays of equal length, with at least two knots in ascending order; knot_offset uses
// one index for both.
struct KnotTable {
  std::span<const float> knots;
  std::span<const float> offsets;
};

// The offsets are magnitudes in levels of 255 and are 0 at both ends, so black and white stay put.
// The crush and pull tables are positive too: the negative slider supplies the sign.
constexpr std::array<float, 5> kBlacksKnots = {0.0f, 64.0f, 128.0f, 191.0f, 255.0f};
constexpr std::array<float, 5> kBlacksLift = {0.0f, 21.0f, 18.0f, 6.5f, 0.0f};
constexpr std::array<float, 5> kBlacksCrush = {0.0f, 59.5f, 37.5f, 14.5f, 0.0f};
constexpr std::array<float, 7> kWhitesLiftKnots = {0.0f, 51.0f, 102.0f, 153.0f, 204.0f, 217.0f, 255.0f};
constexpr std::array<float, 7> kWhitesLift = {0.0f, 9.0f, 35.5f, 54.5f, 50.0f, 38.0f, 0.0f};
constexpr std::array<float, 7> kWhitesPullKnots = {0.0f, 51.0f, 102.0f, 153.0f, 204.0f, 242.0f, 255.0f};
constexpr std::array<float, 7> kWhitesPull = {0.0f, 1.0f, 5.0f, 12.5f, 21.5f, 23.0f, 0.0f};

// The piecewise-linear offset D(p) of a table whose values are n/255.
float knot_offset(const KnotTable& table, float p) {
  // The search stops at the last segment. With the blacks lift and p = 0.5, 64/255 is below p and
  // 128/255 is not, so i = 1, u = 0.992 and the offset is about 18.02/255 = 0.071.
  const std::size_t last = table.knots.size() - 1;
  std::size_t i = 0;
  while (i + 1 < last && table.knots[i + 1] / 255.0f < p) ++i;
  const float k0 = table.knots[i] / 255.0f;
  const float k1 = table.knots[i + 1] / 255.0f;
  const float gap = k1 - k0;
  const float u = gap < 1e-9f ? 0.0f : (p - k0) / gap;
  const float o0 = table.offsets[i] / 255.0f;
  const float o1 = table.offsets[i + 1] / 255.0f;
  return o0 + u * (o1 - o0);
}

// The cube root and the straight piece meet at t = 0.008856452, where both give about 0.2069, the
// threshold of the inverse. The two functions must change together or a round trip would shift
// colours.
float tone_lab_f(float t) { return t > 0.008856452f ? std::cbrt(t) : t / 0.12841856f + 0.13793103f; }
float tone_lab_f_inverse(float t) { return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841856f; }

// The gain is applied at each read, so the neighbours in the dark channel carry the same exposure
// as the pixel itself.
Rgb3f exposed_pixel(const WorkingRgb& image, std::size_t x, std::size_t y, const TonePassSettings& s) {
  const float* p = image.data.data() + 3 * (y * image.width + x);
  Rgb3f v = {p[0], p[1], p[2]};
  if (s.exposure_on) {
    for (float& c : v) c *= s.exposure_gain;
  }
  return v;
}

// Mean of min(r, g, b) over the 3 × 3 neighbourhood, coordinates clamped into the image.
float dark_channel(const WorkingRgb& image, std::size_t x, std::size_t y, const TonePassSettings& s) {
  float sum = 0.0f;
  for (int dy = -1; dy <= 1; ++dy) {
    // The sum is signed because y − 1 would wrap at row 0. Clamping repeats edge pixels, so there
    // are nine samples everywhere: at a corner the corner pixel counts four times.
    const auto ny = static_cast<std::size_t>(std::clamp<int64_t>(int64_t(y) + dy, 0, int64_t{image.height} - 1));
    for (int dx = -1; dx <= 1; ++dx) {
      const auto nx = static_cast<std::size_t>(std::clamp<int64_t>(int64_t(x) + dx, 0, int64_t{image.width} - 1));
      const Rgb3f n = exposed_pixel(image, nx, ny, s);
      sum += std::min({n[0], n[1], n[2]});
    }
  }
  return sum / 9.0f;
}

// Lowers red, slightly lowers green and raises blue, more strongly on bright pixels. With kn =
// 0.07 and luminance 1 the factors are 0.965, 0.9944 and 1.0455. The matrices go to linear sRGB
// and back, as the factors apply to those primaries.
Rgb3f warm_correction(const Rgb3f& v, float kn) {
  const Rgb3f s = grading_apply_matrix(prophoto_to_srgb_matrix(), v);
  const float yl = std::clamp(0.2126f * s[0] + 0.7152f * s[1] + 0.0722f * s[2], 0.0f, 1.0f);
  const float q = kn * yl;
  const Rgb3f warmed = {std::max(s[0] * (1.0f - 0.5f * q), 0.0f), s[1] * (1.0f - 0.08f * q),
                        std::min(s[2] * (1.0f + 0.65f * q), 4.0f)};
  return grading_apply_matrix(srgb_to_prophoto_matrix(), warmed);
}

Rgb3f dehazed(Rgb3f v, float dark, const TonePassSettings& s) {
  const float dn = std::clamp(dark / s.airlight, 0.0001f, 1.0f);
  if (!s.dehaze_positive) {
    // Negative dehaze mixes airlight in. k_veil is positive here because df is negative: at dehaze
    // = −1 it is 0.841, so a pixel with dn = 1 is held at the cap of 0.82.
    const float veil = std::min((0.72f * dn + 0.28f) * s.k_veil, 0.82f);
    for (float& c : v) c = c * (1.0f - veil) + s.airlight * veil;
    return v;
  }
  // Positive dehaze stretches values around the airlight, which maps to itself. At dehaze = 1 and
  // dn = 1, t = 1 − 0.5568 = 0.4432, a gain of about 2.26. Values below airlight · (1 − t) come
  // out negative, hence the clamp before brightness.
  const float t = std::max(1.0f - s.k_pos * dn, 0.06f);
  for (float& c : v) c = (c - s.airlight * (1.0f - t)) / t;
  const float kn = (1.0f - 0.4f * dn) * s.k_warm;
  return kn >= 0.000001f ? warm_correction(v, kn) : v;
}

// The steps before the encoding, on linear values.
Rgb3f linear_tone_pixel(const WorkingRgb& image, std::size_t x, std::size_t y, const TonePassSettings& s) {
  Rgb3f v = exposed_pixel(image, x, y, s);
  if (s.dehaze_on) v = dehazed(v, dark_channel(image, x, y, s), s);
  for (float& c : v) c = grading_zero_clamp(c);
  if (s.brightness_on) v = tone_brightness(v, s.brightness_amount, s.brightness_keeps_lab_chroma);
  return v;
}

// The contrast curve's power is taken of 2c or 2(1 − c), c the value clamped to 0..1.
float contrast_clamped(float e) { return std::clamp(e, 0.0f, 1.0f); }
float contrast_power_argument(float c) { return c <= 0.5f ? 2.0f * c : 2.0f * (1.0f - c); }
float contrast_from_power(float e, float c, float power, float exponent) {
  const float shaped = c <= 0.5f ? 0.5f * power : 1.0f - 0.5f * power;
  return e > 1.0f ? shaped + (e - 1.0f) * exponent : shaped;
}

// The pixels of a run of one row: at most this many, their channels in scratch space while the encoding and
// the contrast curve go through their tables a channel's run at a time.
constexpr std::size_t kToneRun = 256;
using ToneRunChannel = std::array<float, kToneRun>;

void tone_contrast_run(ToneRunChannel& values, std::size_t count, const GammaTable& power) {
  ToneRunChannel powers;
  for (std::size_t i = 0; i < count; ++i) powers[i] = contrast_power_argument(contrast_clamped(values[i]));
  power.power_row(powers.data(), powers.data(), count);
  for (std::size_t i = 0; i < count; ++i) {
    // values must still hold the unclamped input here: it selects the half of the curve and
    // supplies the excess above 1.
    values[i] = contrast_from_power(values[i], contrast_clamped(values[i]), powers[i], power.exponent());
  }
}

void tone_run(const WorkingRgb& image, std::size_t y, std::size_t x0, std::size_t count, const TonePassSettings& s,
              const EncodedPlaneTargets& planes) {
  // Not initialised: only the first count entries are written and read, and a row's last run may
  // be shorter than the array.
  std::array<ToneRunChannel, 3> e;
  for (std::size_t i = 0; i < count; ++i) {
    const Rgb3f v = linear_tone_pixel(image, x0 + i, y, s);
    for (std::size_t c = 0; c < 3; ++c) e[c][i] = v[c];
  }
  for (ToneRunChannel& channel : e) {
    grading_encode_row(channel.data(), channel.data(), count);
    if (s.contrast_on) tone_contrast_run(channel, count, *s.contrast_power);
  }
  const std::size_t first = y * image.width + x0;
  for (std::size_t i = 0; i < count; ++i) {
    Rgb3f pixel = {e[0][i], e[1][i], e[2][i]};
    if (s.blacks_whites_on) pixel = tone_blacks_whites(pixel, s.whites, s.blacks);
    planes.r[first + i] = grading_zero_clamp(pixel[0]);
    planes.g[first + i] = grading_zero_clamp(pixel[1]);
    planes.b[first + i] = grading_zero_clamp(pixel[2]);
  }
}

}  // namespace

TonePassSettings tone_pass_settings(const RetouchParams& params, float airlight, GradingFormulas formulas) {
  TonePassSettings s;
  s.exposure_on = grading_active(params.exposure);
  s.exposure_gain = s.exposure_on ? std::exp2(params.exposure) : 1.0f;
  s.dehaze_on = grading_active(params.dehaze);
  // Compresses the slider and keeps its sign: 0.5 becomes 0.543 · 1.12 = 0.609, and the strength
  // is already 1 from about 0.88 on.
  const float df = std::copysign(std::min(std::pow(std::fabs(params.dehaze), 0.88f) * 1.12f, 1.0f), params.dehaze);
  s.dehaze_positive = params.dehaze > 0.0f;
  // dehazed divides by the airlight, so it is kept above zero.
  s.airlight = std::max(airlight, 0.0001f);
  s.k_pos = 0.58f * df * 0.96f;
  s.k_warm = 0.07f * df;
  s.k_veil = df * (-0.58f) * 1.45f;
  s.brightness_amount = params.color_brightness * 26.0f;
  s.brightness_on = grading_active(params.color_brightness) && std::fabs(s.brightness_amount) >= 0.0000001f;
  s.brightness_keeps_lab_chroma = formulas == GradingFormulas::gpu;
  s.contrast_on = grading_active(params.contrast);
  s.contrast_exponent = std::clamp(1.0f + 0.5f * params.contrast, 0.5f, 2.0f);
  // tone_run dereferences the table whenever contrast_on is set, so the two must be set together.
  if (s.contrast_on) s.contrast_power.emplace(s.contrast_exponent);
  s.whites = std::clamp(params.whites, -1.0f, 1.0f);
  s.blacks = std::clamp(params.blacks, -1.0f, 1.0f);
  s.blacks_whites_on = grading_active(params.whites) || grading_active(params.blacks);
  return s;
}

Rgb3f tone_brightness(const Rgb3f& v, float amount, bool keep_lab_chroma) {
  const float mx = std::max({v[0], v[1], v[2]});
  const float mn = std::min({v[0], v[1], v[2]});
  // Black and near-uniform white are returned as they are.
  if (mx < 1e-12f || (mn > 0.999f && mx - mn < 0.001f)) return v;
  const float x = 0.7976749f * v[0] + 0.1351917f * v[1] + 0.0313534f * v[2];
  const float y = grading_luminance(v[0], v[1], v[2]);
  const float z = 0.82521f * v[2];
  const float fx = tone_lab_f(std::max(x / 0.96422f, 0.0f));
  const float fy = tone_lab_f(std::max(y, 0.0f));
  const float fz = tone_lab_f(std::max(z / 0.82521f, 0.0f));
  const float l = 116.0f * fy - 16.0f;
  const float a_star = 500.0f * (fx - fy);
  const float b_star = 200.0f * (fy - fz);
  const float lt = std::clamp(l / 100.0f, 0.0f, 1.0f);
  // The shift is a parabola that vanishes at L* 0 and 100 and peaks at 50. With amount 26, L* 50
  // becomes 76 and L* 20 becomes 20 + 26 · 0.64 = 36.64.
  const float l2 = std::clamp(l + amount * 4.0f * lt * (1.0f - lt), 0.0f, 100.0f);
  const float fy2 = (l2 + 16.0f) / 116.0f;
  const float fx2 = a_star / 500.0f + fy2;
  const float fz2 = fy2 - b_star / 200.0f;
  const Rgb3f xyz = {0.96422f * tone_lab_f_inverse(fx2), tone_lab_f_inverse(fy2), 0.82521f * tone_lab_f_inverse(fz2)};
  const Rgb3f moved = grading_apply_matrix(xyz_d50_to_prophoto_matrix(), xyz);
  if (keep_lab_chroma) {
    return {grading_zero_clamp(moved[0]), grading_zero_clamp(moved[1]), grading_zero_clamp(moved[2])};
  }
  if (!(y > 1e-12f)) return v;
  // Only the luminance of the moved colour is used; one ratio for the three channels keeps their
  // proportions.
  const float ratio = grading_luminance(grading_zero_clamp(moved[0]), grading_zero_clamp(moved[1]),
                                        grading_zero_clamp(moved[2])) /
                      y;
  return {v[0] * ratio, v[1] * ratio, v[2] * ratio};
}

// The single-value form of tone_contrast_run, built from the same helpers so the formulas stay in
// step.
float tone_contrast(float e, const GammaTable& power) {
  const float c = contrast_clamped(e);
  return contrast_from_power(e, c, power(contrast_power_argument(c)), power.exponent());
}

Rgb3f tone_blacks_whites(const Rgb3f& e, float w, float b) {
  Rgb3f lin = {grading_decode(e[0]), grading_decode(e[1]), grading_decode(e[2])};
  const float y0 = grading_luminance(lin[0], lin[1], lin[2]);
  float ratio = 1.0f;
  const bool either = std::fabs(w) >= 0.000001f || std::fabs(b) >= 0.000001f;
  if (!(y0 > kBlacksWhitesCeiling) && either) {
    float p = std::clamp(std::min(grading_encode(std::max(y0, 0.0f)), 1.0f), 0.0f, 1.0f);
    // Blacks move p first and whites then look up the moved p, so swapping the two blocks changes
    // the result when both sliders are set.
    if (std::fabs(b) > 0.000001f) {
      p = b > 0.0f ? std::min(p + b * knot_offset({kBlacksKnots, kBlacksLift}, p), 1.0f)
                   : std::max(p + b * knot_offset({kBlacksKnots, kBlacksCrush}, p), 0.0f);
    }
    // At p = 204/255 = 0.8, whites = 1 adds 50/255 and gives 0.996, while whites = −1 subtracts
    // 21.5/255 and gives 0.716.
    if (std::fabs(w) > 0.000001f) {
      p = w > 0.0f ? std::min(p + w * knot_offset({kWhitesLiftKnots, kWhitesLift}, p), 1.0f)
                   : std::max(p + w * knot_offset({kWhitesPullKnots, kWhitesPull}, p), 0.0f);
    }
    const float y2 = std::min(grading_decode(std::max(p, 0.0f)), kBlacksWhitesCeiling);
    // Near-zero luminance keeps a ratio of 1, since dividing by it would blow up the channels.
    ratio = y0 > 1e-9f ? std::max(y2 / y0, 0.0f) : 1.0f;
  }
  for (float& c : lin) c = grading_zero_clamp(c * ratio);
  return {grading_encode(lin[0]), grading_encode(lin[1]), grading_encode(lin[2])};
}

EncodedPlanes tone_pass(const WorkingRgb& image, const RetouchParams& params, float airlight,
                        GradingFormulas formulas) {
  const std::size_t count = std::size_t{image.width} * image.height;
  EncodedPlanes planes{zeroed_vector<float>(count), zeroed_vector<float>(count), zeroed_vector<float>(count),
                       image.width, image.height};
  tone_pass_into(image, params, airlight, formulas, {planes.r.data(), planes.g.data(), planes.b.data()});
  return planes;
}

void tone_pass_into(const WorkingRgb& image, const RetouchParams& params, float airlight, GradingFormulas formulas,
                    const EncodedPlaneTargets& planes) {
  const TonePassSettings s = tone_pass_settings(params, airlight, formulas);
  // Each row writes only its own stretch of the planes and shares just the read-only settings.
  grid_for_each_row(image.height, [&](std::size_t y) {
    for (std::size_t x = 0; x < image.width; x += kToneRun) {
      tone_run(image, y, x, std::min<std::size_t>(kToneRun, image.width - x), s, planes);
    }
  });
}

}  // namespace engine
