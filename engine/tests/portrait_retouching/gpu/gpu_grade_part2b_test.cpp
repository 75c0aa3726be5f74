// The grading pass of the HSL zones, the colour editor and the colour-grading wheels on the GPU against a
// host port of its shader: zone hues at and between the zone centres, the chroma fade, the editor's chroma
// floor and hue window, and the wheels' weights.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/shader_colour_port.h"

namespace engine::testing {
namespace {

using GpuGradePart2b = GpuTest;
using shader_port::clampf;
using shader_port::max0;
using shader_port::pp_luminance;
using shader_port::Vec3;

// The pass's arithmetic on the host, in single precision, from its GLSL.
namespace port {

// Hues in degrees, unevenly spaced. Since a zone reaches less than 30 degrees to each side, 90,
// 150, 210 and 300 belong to no zone.
constexpr float kZoneCentres[8] = {0, 30, 60, 120, 180, 240, 270, 330};
constexpr float kPi = 3.14159f;

float max3(const Vec3& c) { return std::max(c[0], std::max(c[1], c[2])); }
float min3(const Vec3& c) { return std::min(c[0], std::min(c[1], c[2])); }

// Returns hue in degrees, then saturation and lightness. Greys get hue 0, and both callers return
// greys before converting them.
Vec3 to_hsl(const Vec3& c) {
  const float mx = max3(c);
  const float mn = min3(c);
  const float d = mx - mn;
  float h = 0.0f;
  if (d > 1e-5f) {
    if (std::abs(mx - c[0]) < 1e-5f) {
      // Adding 6 keeps hues between magenta and red positive: (0.5, 0.2, 0.3) gives -0.333 + 6 =
      // 5.667, which is 340 degrees.
      h = (c[1] - c[2]) / d + (c[1] < c[2] ? 6.0f : 0.0f);
    } else if (std::abs(mx - c[1]) < 1e-5f) {
      h = (c[2] - c[0]) / d + 2.0f;
    } else {
      h = (c[0] - c[1]) / d + 4.0f;
    }
    h *= 60.0f;
    if (h < 0.0f) h += 360.0f;
  }
  const float l = (mx + mn) / 2.0f;
  const float s = l <= 0.5f ? (mx + mn <= 1e-5f ? 0.0f : d / (mx + mn)) : d / (2.0f - mx - mn);
  return {h, s, l};
}

// t is a fraction of a turn and is wrapped once, enough for the offsets of a third that hue_colour
// adds to hues from 0 to 360. The value rises over the first sixth, holds hi to one half, falls to
// lo at two thirds and stays there.
float hue_channel(float lo, float hi, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return lo + (hi - lo) * 6.0f * t;
  if (t < 0.5f) return hi;
  if (t < 2.0f / 3.0f) return lo + (hi - lo) * (2.0f / 3.0f - t) * 6.0f;
  return lo;
}

Vec3 hue_colour(float h, float lo, float hi) {
  const float k = h / 360.0f;
  return {hue_channel(lo, hi, k + 1.0f / 3.0f), hue_channel(lo, hi, k), hue_channel(lo, hi, k - 1.0f / 3.0f)};
}

Vec3 from_hsl(const Vec3& hsl) {
  if (std::abs(hsl[1]) < 1e-6f) return {hsl[2], hsl[2], hsl[2]};
  const float l = hsl[2];
  // q is the largest channel and 2 * l - q the smallest. Lightness 0.5 with saturation 0.4 gives
  // 0.7 and 0.3.
  const float q = l < 0.5f ? l * (1.0f + hsl[1]) : l + hsl[1] - l * hsl[1];
  return hue_colour(hsl[0], 2.0f * l - q, q);
}

// Takes the shorter way round the circle: 345 and 0 are 15 degrees apart, not 345. Without this
// the zone at 0 would miss hues just below 360.
float hue_distance(float a, float b) {
  const float d = std::abs(a - b);
  return d > 180.0f ? 360.0f - d : d;
}

// Corrects a single turn, which is enough for shifts of up to 360 degrees.
float wrap_hue(float h) { return h < 0.0f ? h + 360.0f : (h >= 360.0f ? h - 360.0f : h); }

Vec3 zones(const Vec3& c, const std::array<float, 24>& hsl_values) {
  // Full effect needs a chroma of 0.06; 0.03 gets half. This keeps the unstable hue of nearly grey
  // colours from causing visible shifts.
  const float fade = clampf((max3(c) - min3(c)) / 0.06f, 0.0f, 1.0f);
  if (fade <= 1e-5f) return c;
  const Vec3 hsl = to_hsl(c);
  Vec3 sums{};
  float ws = 0.0f;
  for (std::size_t z = 0; z < 8; ++z) {
    const float diff = hue_distance(hsl[0], kZoneCentres[z]);
    // A raised cosine: 1 at the centre, 0.5 at 15 degrees, 0 from 30 on. Two centres 30 degrees
    // apart sum to 1 between them, so at hue 15 the values 0.8 and -0.6 average to 0.1, a turn of
    // 3 degrees.
    const float weight = diff < 30.0f ? 0.5f * (1.0f + std::cos(kPi * diff / 30.0f)) : 0.0f;
    if (weight > 1e-5f) {
      for (std::size_t k = 0; k < 3; ++k) sums[k] += weight * (3 * z + k < 24 ? hsl_values[3 * z + k] : 0.0f);
      ws += weight;
    }
  }
  // Sums are only ever scaled down. A hue of 80 has just the weight 0.25 from the zone at 60, and
  // it keeps that partial effect instead of being raised to full.
  if (ws > 1.0f)
    for (float& v : sums) v /= ws;
  Vec3 d{};
  for (std::size_t k = 0; k < 3; ++k) d[k] = sums[k] * fade;
  if (!(std::abs(d[0]) > 1e-5f || std::abs(d[1]) > 1e-5f || std::abs(d[2]) > 1e-5f)) return c;
  // A positive amount is reduced by the saturation already present: at 1, saturation 0.4 becomes
  // 0.64 and saturation 1 stays put. A negative amount scales directly, so -1 removes all colour.
  const float factor = d[1] > 0.0f ? 1.0f + d[1] * (1.0f - hsl[1]) : 1.0f + d[1];
  const float l = std::abs(d[2]) > 1e-5f ? std::max(hsl[2] * (1.0f + 0.125f * d[2]), 0.0f) : hsl[2];
  return max0(from_hsl({wrap_hue(hsl[0] + 30.0f * d[0]), clampf(hsl[1] * factor, 0.0f, 1.0f), l}));
}

Vec3 colour_editor(const Vec3& c, const ColorGradeScalars& s) {
  const float chroma = max3(c) - min3(c);
  // The floor is a hard cut, while the ramp further down already gives half weight at chroma 0.03.
  // Colours on either side of it therefore behave differently, which the test cases probe at
  // 0.0299 and 0.03.
  if (chroma < 0.03f) return c;
  const Vec3 hsl = to_hsl(c);
  const float diff = hue_distance(hsl[0], s.hue_center);
  const float hard = 0.5f * s.hue_range;
  // Between hard and soft the weight falls along a raised cosine. A range of 0 makes both bounds
  // 0, so only the exact centre hue matches and the division by soft - hard is not reached.
  const float soft = s.hue_range * (1.0f + s.smoothness);
  float hue_weight = 0.0f;
  if (diff <= hard) {
    hue_weight = 1.0f;
  } else if (diff < soft) {
    hue_weight = 0.5f * (1.0f + std::cos(kPi * (diff - hard) / (soft - hard)));
  }
  const float weight = hue_weight * clampf(chroma / 0.06f, 0.0f, 1.0f);
  if (weight <= 1e-5f) return c;
  const float factor = s.sat_shift > 0.0f ? 1.0f + s.sat_shift * weight * (1.0f - hsl[1]) : 1.0f + s.sat_shift * weight;
  const float dl = s.lum_shift * weight;
  float l = hsl[2];
  if (dl > 1e-5f) {
    // Brightening is a power curve that leaves lightness 0 and 1 nearly fixed: dl 1 takes 0.5 to
    // about 0.68. Darkening is a plain scale, down to 0.55 at dl -1.
    l = std::pow(std::max(hsl[2], 1e-6f), 1.0f / (1.0f + 0.8f * dl));
  } else if (dl < -1e-5f) {
    l = std::max(hsl[2] * (1.0f + 0.45f * dl), 0.0f);
  }
  return max0(from_hsl({wrap_hue(hsl[0] + 30.0f * s.hue_shift * weight), clampf(hsl[1] * factor, 0.0f, 1.0f), std::max(l, 0.0f)}));
}

Vec3 tint(Vec3 c, float hue, float sat, float weight) {
  if (sat < 1e-5f || weight < 1e-5f) return c;
  const Vec3 t = hue_colour(hue, 0.0f, 1.0f);
  const float old = std::max(pp_luminance(c), 0.0f);
  // The floor of 0.03 lets a wheel tint pure black as well.
  const float amount = weight * sat * clampf(old, 0.03f, 1.0f) * 0.70f;
  for (std::size_t k = 0; k < 3; ++k) c[k] = std::max(c[k] + (t[k] - 0.5f) * 2.0f * amount, 0.0f);
  const float now = pp_luminance(c);
  if (now > 1e-6f)
    for (float& v : c) v *= clampf(old / now, 0.5f, 2.0f);
  return c;
}

// GLSL's smoothstep: the Hermite cubic of the clamped ramp.
float smoothstep(float e0, float e1, float x) {
  const float t = clampf((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Vec3 wheels(Vec3 c, const ColorGradeScalars& s) {
  const float lum = pp_luminance(c);
  const float mid = 0.5f - 0.35f * s.balance;
  const float spread = 0.10f + 0.40f * s.blending;
  // Balance moves the crossover between 0.85 at -1 and 0.15 at 1. The constant 0.10 keeps the two
  // edges apart at blending 0, so smoothstep does not divide by zero.
  float hw = smoothstep(mid - spread, mid + spread, lum);
  float sw = 1.0f - hw;
  float mw = 4.0f * sw * hw;
  // The total lies between 1 and 2, so the divisions are sound. At the crossover the raw weights
  // 0.5, 1 and 0.5 become 0.25, 0.5 and 0.25.
  const float total = sw + mw + hw;
  sw /= total;
  mw /= total;
  hw /= total;
  // The weights come from the luminance on entry and stay fixed, while each tint works on the
  // colour the previous one left.
  c = tint(c, s.shadow_wheel[0], s.shadow_wheel[1], sw);
  c = tint(c, s.midtone_wheel[0], s.midtone_wheel[1], mw);
  c = tint(c, s.highlight_wheel[0], s.highlight_wheel[1], hw);
  c = tint(c, s.global_wheel[0], s.global_wheel[1], 1.0f);
  // The third entry of each wheel is a lift added equally to the channels; the global wheel has
  // weight 1. A negative sum can push channels below zero, which part2b floors.
  const float lift = (s.shadow_wheel[2] * sw + s.midtone_wheel[2] * mw + s.highlight_wheel[2] * hw + s.global_wheel[2]) * 0.20f;
  for (float& v : c) v += lift;
  return c;
}

// Zones and editor are skipped when their values are all near zero, but the wheels run every time,
// after both.
Vec3 part2b(Vec3 c, const ColorGradeParams& p) {
  const ColorGradeScalars& s = p.scalars;
  if (std::any_of(p.hsl.begin(), p.hsl.end(), [](float v) { return std::abs(v) > 1e-5f; })) c = zones(c, p.hsl);
  if (std::abs(s.hue_shift) > 1e-5f || std::abs(s.sat_shift) > 1e-5f || std::abs(s.lum_shift) > 1e-5f)
    c = colour_editor(c, s);
  return max0(wheels(c, s));
}

}  // namespace port

// A colour of the given hue (degrees) with a spread between its largest and smallest channel.
Vec3 hue_at(float hue, float chroma, float lightness = 0.5f) {
  // The pure colour spans exactly 0 to 1, so chroma is the spread and lightness its midpoint. Hue
  // 15 with chroma 0.4 gives (0.7, 0.4, 0.3).
  const Vec3 pure = port::hue_colour(hue, 0.0f, 1.0f);
  Vec3 out{};
  for (std::size_t k = 0; k < 3; ++k) out[k] = lightness - 0.5f * chroma + chroma * pure[k];
  return out;
}

TEST_F(GpuGradePart2b, EachStepMatchesItsPortAtItsEdges) {
  const std::vector<Vec3> hues = {hue_at(15.0f, 0.4f), hue_at(90.0f, 0.4f), hue_at(30.0f, 0.4f), hue_at(200.0f, 0.5f),
                                  hue_at(345.0f, 0.3f), hue_at(0.0f, 0.6f)};
  const std::vector<Vec3> weak = {hue_at(15.0f, 0.03f), hue_at(90.0f, 0.0299f), hue_at(120.0f, 0.05f), {0.4f, 0.4f, 0.4f}};
  // Entry 3 * zone + k of p.hsl holds hue, saturation and lightness in that order, so p.hsl[7] is
  // the saturation of the zone at 60 degrees.
  const PassCase<ColorGradeParams> cases[] = {
      {"red and orange zones share 15 degrees", hues,
       [](ColorGradeParams& p) { p.hsl[0] = 0.8f, p.hsl[3] = -0.6f, p.hsl[4] = 0.5f, p.hsl[5] = -0.4f; }, 1e-3f},
      {"90 degrees lies in neither the yellow nor the green zone", {hue_at(90.0f, 0.4f), hue_at(90.0f, 0.8f, 0.6f)},
       [](ColorGradeParams& p) { p.hsl[6] = -1.0f, p.hsl[9] = 1.0f, p.hsl[10] = -1.0f, p.hsl[11] = 1.0f; }, 0.0f},
      {"either side of 90 degrees", {hue_at(80.0f, 0.4f), hue_at(100.0f, 0.4f)},
       [](ColorGradeParams& p) { p.hsl[6] = -1.0f, p.hsl[9] = 1.0f, p.hsl[10] = -1.0f, p.hsl[11] = 1.0f; }, 1e-3f},
      {"red saturation alone at 15 degrees", {hue_at(15.0f, 0.4f), hue_at(15.0f, 0.03f), hue_at(15.0f, 0.06f)},
       [](ColorGradeParams& p) { p.hsl[1] = 1.0f; }, 1e-3f},
      {"zones fade out with chroma", weak, [](ColorGradeParams& p) { p.hsl[1] = 1.0f, p.hsl[7] = 1.0f, p.hsl[10] = 1.0f; },
       1e-3f},
      {"editor below chroma 0.03 leaves the colour", {hue_at(30.0f, 0.0299f), {0.5f, 0.5f, 0.5f}},
       [](ColorGradeParams& p) { p.scalars.hue_center = 30, p.scalars.hue_range = 60, p.scalars.sat_shift = 1; }, 0.0f},
      {"editor at chroma 0.03 and in its soft window", {hue_at(30.0f, 0.03f), hue_at(70.0f, 0.4f), hue_at(110.0f, 0.4f)},
       [](ColorGradeParams& p) {
         // The hard edge is at 30 degrees and the soft one at 90. Hue 70 lies 40 from the centre
         // and weighs about 0.93; hue 110 lies 80 away and weighs about 0.07.
         p.scalars.hue_center = 30, p.scalars.hue_range = 60, p.scalars.smoothness = 0.5f, p.scalars.hue_shift = 1,
         p.scalars.sat_shift = -1, p.scalars.lum_shift = 1;
       },
       1e-4f},
      {"editor darkens", hues,
       [](ColorGradeParams& p) { p.scalars.hue_center = 200, p.scalars.hue_range = 90, p.scalars.lum_shift = -1; }, 1e-3f},
      {"wheels in shadows, midtones and highlights", {{0.02f, 0.03f, 0.01f}, {0.2f, 0.25f, 0.3f}, {0.8f, 0.7f, 0.9f}, {0, 0, 0}},
       [](ColorGradeParams& p) {
         p.scalars.shadow_wheel = {200, 1, 0.3f}, p.scalars.midtone_wheel = {30, 0.5f, -0.2f},
         p.scalars.highlight_wheel = {300, 0.8f, 0.1f}, p.scalars.global_wheel = {90, 0.2f, 0};
         // This puts the crossover at 0.85 with a spread of 0.5, so the ramp runs from 0.35 to
         // 1.35 and darker pixels take the shadow wheel alone.
         p.scalars.blending = 1, p.scalars.balance = -1;
       },
       1e-3f},
      {"wheels without saturation only lift", {{0.1f, 0.1f, 0.1f}, {0.6f, 0.5f, 0.4f}},
       [](ColorGradeParams& p) { p.scalars.midtone_wheel = {120, 0, 0.5f}, p.scalars.balance = 1; }, 1e-3f},
  };
  for (const PassCase<ColorGradeParams>& c : cases) {
    const WorkingRgb image = pixel_row(c.pixels);
    ColorGradeParams params = neutral_grade_params(image.width, 1);
    c.set(params);
    const WorkingRgb gpu = run_block_pass(image, "color_grade_part2b", params);
    expect_pass_matches_port(
        c.name, image, gpu, [&](uint32_t x) { return port::part2b(c.pixels[x], params); }, c.least_move, 1e-6f);
  }
}

}  // namespace
}  // namespace engine::testing
