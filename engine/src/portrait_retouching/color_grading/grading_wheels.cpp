/*
 * Tints and lightens pixels by four wheels, three weighted by the pixel's luminance and one at
 * full weight. apply_grading_wheels reads the parameters once into a WheelSet that the rows share
 * read-only, and grade_pixels walks each row, in AVX2 lanes where it can and through grade_pixel
 * for the rest. One row can mix both roads, so they have to agree to the bit: a change to
 * wheel_weights, tint_pixel or grade_pixel must be repeated in the lane functions with the same
 * order of operations.
 */
#include "portrait_retouching/color_grading/grading_wheels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "image/vector_kernels.h"
#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace {

// One wheel's settings, its hue already turned into signed channel offsets so that no pixel
// repeats the conversion.
struct Wheel {
  std::array<float, 3> tint;
  float sat;
  float lum;
};

// The order of `wheels` is fixed: grade_pixel and grade_eight_pixels pair it by index with their
// weights, and each tint works on the result of the one before.
struct WheelSet {
  std::array<Wheel, 4> wheels;  // shadow, midtone, highlight, global
  float balance;
  float blend;
  GradingFormulas formulas;
};

WheelSet wheel_set(const RetouchParams& p, GradingFormulas formulas) {
  return {{{
              {wheel_tint_direction(p.cg_shadow_hue), p.cg_shadow_sat, p.cg_shadow_lum},
              {wheel_tint_direction(p.cg_midtone_hue), p.cg_midtone_sat, p.cg_midtone_lum},
              {wheel_tint_direction(p.cg_highlight_hue), p.cg_highlight_sat, p.cg_highlight_lum},
              {wheel_tint_direction(p.cg_global_hue), p.cg_global_sat, p.cg_global_lum},
          }},
          p.color_grading_balance,
          p.color_grading_blend,
          formulas};
}

// Moves the pixel along the tint direction, then rescales it to its former luminance (within 0.5..2).
void tint_pixel(float* px, const Wheel& wheel, float weight) {
  // A negative saturation returns here too, so it leaves the pixel alone rather than tinting it
  // away from the hue.
  if (wheel.sat < 0.00001f || weight < 0.00001f) return;
  const float old = std::max(grading_luminance(px[0], px[1], px[2]), 0.0f);
  // The shift grows with luminance: saturation 0.5 at weight 1 and luminance 0.4 gives 0.5 * 0.4 *
  // 0.7 = 0.14. The floor of 0.03 lets black take a tint at all.
  const float amount = weight * wheel.sat * std::min(std::max(old, 0.03f), 1.0f) * 0.7f;
  for (size_t c = 0; c < 3; ++c) px[c] = grading_zero_clamp(px[c] + wheel.tint[c] * amount);
  const float now = grading_luminance(px[0], px[1], px[2]);
  // Written as a negation so that a NaN returns as well; it also keeps a near-zero luminance out
  // of the division.
  if (!(now > 0.000001f)) return;
  // A black pixel that gets this far has old = 0, so the ratio stops at 0.5 and half its tint
  // stays instead of being scaled away.
  const float ratio = std::min(std::max(old / now, 0.5f), 2.0f);
  for (size_t c = 0; c < 3; ++c) px[c] *= ratio;
}

void grade_pixel(float* px, const WheelSet& set) {
  // The weights are taken once, before any tint, so the later wheels and the lightness offset
  // still follow the pixel's original luminance.
  const WheelWeights w = wheel_weights(grading_luminance(px[0], px[1], px[2]), set.balance, set.blend, set.formulas);
  const std::array<float, 4> weights = {w.shadow, w.midtone, w.highlight, 1.0f};
  for (size_t i = 0; i < 4; ++i) tint_pixel(px, set.wheels[i], weights[i]);
  const float dl = (set.wheels[0].lum * w.shadow + set.wheels[1].lum * w.midtone + set.wheels[2].lum * w.highlight +
                    set.wheels[3].lum) *
                   0.2f;
  // The clamp runs even without an offset, so negative channels and NaNs leave as 0. With only the
  // global lightness set, to 0.5, each channel gains 0.1.
  for (size_t c = 0; c < 3; ++c) px[c] = grading_zero_clamp(std::fabs(dl) > 0.00001f ? px[c] + dl : px[c]);
}

#if defined(__x86_64__)
// Eight pixels a vector, each step of grade_pixel on every lane with its branches as lane masks and each
// std::min/std::max as the instruction that picks the same operand, so the floats are grade_pixel's.
struct WheelLanes {
  __m256 r, g, b;
};

// Adds red and green first, as grading_luminance does; another order could round differently.
__attribute__((target("avx2"))) inline __m256 lane_luminance(const WheelLanes& v) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2880402f), v.r),
                                     _mm256_mul_ps(_mm256_set1_ps(0.7118741f), v.g)),
                       _mm256_mul_ps(_mm256_set1_ps(0.0000857f), v.b));
}

// std::max(v, low) and std::min(v, high): the first operand unless the comparison picks the bound.
__attribute__((target("avx2"))) inline __m256 lane_max(__m256 v, __m256 low) { return _mm256_max_ps(low, v); }
// The instruction returns its second operand on a NaN, where std::min(v, high) returns v, so v
// stands second; swapped, a NaN would become the bound.
__attribute__((target("avx2"))) inline __m256 lane_min(__m256 v, __m256 high) { return _mm256_min_ps(high, v); }

__attribute__((target("avx2"))) inline __m256 lane_zero_clamp(__m256 v) {
  return _mm256_and_ps(v, _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ));
}

// Must match the step functions that wheel_weights calls. At t = 0.25 the cubic gives 0.156 and
// the quintic 0.104; both give 0.5 at t = 0.5.
__attribute__((target("avx2"))) inline __m256 lane_highlight(__m256 t, GradingFormulas formulas) {
  const __m256 u = lane_min(lane_max(t, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
  const __m256 uu = _mm256_mul_ps(u, u);
  if (formulas == GradingFormulas::gpu) {
    return _mm256_mul_ps(uu, _mm256_sub_ps(_mm256_set1_ps(3.0f), _mm256_mul_ps(_mm256_set1_ps(2.0f), u)));
  }
  const __m256 inner = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(6.0f), u), _mm256_set1_ps(15.0f));
  return _mm256_mul_ps(_mm256_mul_ps(uu, u), _mm256_add_ps(_mm256_mul_ps(u, inner), _mm256_set1_ps(10.0f)));
}

// The channel moved along its tint where `tinted` is set, clamped at zero.
__attribute__((target("avx2"))) inline __m256 lane_moved(__m256 c, float tint, __m256 amount, __m256 tinted) {
  return _mm256_blendv_ps(c, lane_zero_clamp(_mm256_add_ps(c, _mm256_mul_ps(_mm256_set1_ps(tint), amount))), tinted);
}

__attribute__((target("avx2"))) inline void lane_tint(WheelLanes& v, const Wheel& wheel, __m256 weight) {
  if (wheel.sat < 0.00001f) return;
  // Not-less-than is true for a NaN weight, just as the scalar early return lets one through. The
  // saturation is common to the lanes and can return for all of them.
  const __m256 tinted = _mm256_cmp_ps(weight, _mm256_set1_ps(0.00001f), _CMP_NLT_UQ);
  const __m256 old = lane_max(lane_luminance(v), _mm256_setzero_ps());
  const __m256 brightness = lane_min(lane_max(old, _mm256_set1_ps(0.03f)), _mm256_set1_ps(1.0f));
  const __m256 amount = _mm256_mul_ps(
      _mm256_mul_ps(_mm256_mul_ps(weight, _mm256_set1_ps(wheel.sat)), brightness), _mm256_set1_ps(0.7f));
  WheelLanes next{lane_moved(v.r, wheel.tint[0], amount, tinted), lane_moved(v.g, wheel.tint[1], amount, tinted),
                  lane_moved(v.b, wheel.tint[2], amount, tinted)};
  const __m256 now = lane_luminance(next);
  const __m256 rescaled = _mm256_and_ps(tinted, _mm256_cmp_ps(now, _mm256_set1_ps(0.000001f), _CMP_GT_OQ));
  // Lanes with a zero `now` may divide to infinity or NaN here; the blend on `rescaled` drops
  // those ratios.
  const __m256 ratio =
      lane_min(lane_max(_mm256_div_ps(old, now), _mm256_set1_ps(0.5f)), _mm256_set1_ps(2.0f));
  v = {_mm256_blendv_ps(next.r, _mm256_mul_ps(next.r, ratio), rescaled),
       _mm256_blendv_ps(next.g, _mm256_mul_ps(next.g, ratio), rescaled),
       _mm256_blendv_ps(next.b, _mm256_mul_ps(next.b, ratio), rescaled)};
}

// Reads and rewrites exactly 24 floats from px; the last one gathered is px[2 + 21].
__attribute__((target("avx2"))) void grade_eight_pixels(float* px, const WheelSet& set) {
  const __m256i channel = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
  WheelLanes v{_mm256_i32gather_ps(px, channel, 4), _mm256_i32gather_ps(px + 1, channel, 4),
               _mm256_i32gather_ps(px + 2, channel, 4)};
  // From here to the weights this is wheel_weights on lanes; mid and spread depend on the set
  // alone and stay scalar.
  const float mid = 0.5f - 0.35f * set.balance;
  const float spread = 0.1f + 0.4f * set.blend;
  const __m256 t = _mm256_div_ps(_mm256_sub_ps(lane_luminance(v), _mm256_set1_ps(mid - spread)),
                                 _mm256_set1_ps(2.0f * spread));
  const __m256 highlight = lane_highlight(t, set.formulas);
  const __m256 shadow = _mm256_sub_ps(_mm256_set1_ps(1.0f), highlight);
  const __m256 midtone = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(4.0f), shadow), highlight);
  const __m256 total = _mm256_add_ps(_mm256_add_ps(shadow, midtone), highlight);
  const __m256 weights[4] = {_mm256_div_ps(shadow, total), _mm256_div_ps(midtone, total),
                                         _mm256_div_ps(highlight, total), _mm256_set1_ps(1.0f)};
  for (std::size_t i = 0; i < 4; ++i) lane_tint(v, set.wheels[i], weights[i]);
  __m256 dl = _mm256_mul_ps(_mm256_set1_ps(set.wheels[0].lum), weights[0]);
  dl = _mm256_add_ps(dl, _mm256_mul_ps(_mm256_set1_ps(set.wheels[1].lum), weights[1]));
  dl = _mm256_add_ps(dl, _mm256_mul_ps(_mm256_set1_ps(set.wheels[2].lum), weights[2]));
  dl = _mm256_mul_ps(_mm256_add_ps(dl, _mm256_set1_ps(set.wheels[3].lum)), _mm256_set1_ps(0.2f));
  // -0.0f has only its sign bit set, so the and-not clears the sign: fabs on each lane.
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), dl);
  const __m256 offset = _mm256_cmp_ps(magnitude, _mm256_set1_ps(0.00001f), _CMP_GT_OQ);
  alignas(32) float channels[3][8];
  _mm256_store_ps(channels[0], lane_zero_clamp(_mm256_blendv_ps(v.r, _mm256_add_ps(v.r, dl), offset)));
  _mm256_store_ps(channels[1], lane_zero_clamp(_mm256_blendv_ps(v.g, _mm256_add_ps(v.g, dl), offset)));
  _mm256_store_ps(channels[2], lane_zero_clamp(_mm256_blendv_ps(v.b, _mm256_add_ps(v.b, dl), offset)));
  // AVX2 can gather but has no scatter, so the channels are interleaved again through memory.
  for (std::size_t i = 0; i < 8; ++i) {
    for (std::size_t c = 0; c < 3; ++c) px[3 * i + c] = channels[c][i];
  }
}
#endif

// The `count` interleaved pixels from `px`: eight at a time where the processor runs AVX2, the rest one by
// one.
void grade_pixels(float* px, std::size_t count, const WheelSet& set) {
  std::size_t i = 0;
#if defined(__x86_64__)
  static const bool avx2 = cpu_runs_avx2();
  if (avx2) {
    // The bound keeps the eight-pixel writes inside this row; other threads may be working on its
    // neighbours.
    for (; i + 8 <= count; i += 8) grade_eight_pixels(px + 3 * i, set);
  }
#endif
  for (; i < count; ++i) grade_pixel(px + 3 * i, set);
}

}  // namespace

// Balance 0 and blend 0.5 give mid 0.5 and spread 0.3, a ramp from 0.2 to 0.8. At y = 0.5 shadow
// and highlight are 0.5 and midtone is 1, so the result is 0.25, 0.5, 0.25. The total is at least
// 1 for a highlight in 0..1, but spread must not be 0. A positive balance lowers mid, so darker
// pixels count as highlights.
WheelWeights wheel_weights(float y, float balance, float blend, GradingFormulas formulas) {
  const float mid = 0.5f - 0.35f * balance;
  const float spread = 0.1f + 0.4f * blend;
  const float t = (y - (mid - spread)) / (2.0f * spread);
  const float highlight = formulas == GradingFormulas::gpu ? smooth_step(t) : smoother_step(t);
  const float shadow = 1.0f - highlight;
  const float midtone = 4.0f * shadow * highlight;
  const float total = shadow + midtone + highlight;
  return {shadow / total, midtone / total, highlight / total};
}

// Hue 0, pure red, gives (1, -1, -1). The third argument leaves 0..1 at either end, -1/3 for blue
// at hue 0, so hue_to_rgb has to wrap it.
std::array<float, 3> wheel_tint_direction(float hue) {
  const float hh = hue / 360.0f;
  return {2.0f * (hue_to_rgb(0.0f, 1.0f, hh + 1.0f / 3.0f) - 0.5f), 2.0f * (hue_to_rgb(0.0f, 1.0f, hh) - 0.5f),
          2.0f * (hue_to_rgb(0.0f, 1.0f, hh - 1.0f / 3.0f) - 0.5f)};
}

bool grading_wheels_active(const RetouchParams& p) {
  const std::array<float, 8> controls = {p.cg_shadow_sat,    p.cg_shadow_lum,    p.cg_midtone_sat, p.cg_midtone_lum,
                                         p.cg_highlight_sat, p.cg_highlight_lum, p.cg_global_sat,  p.cg_global_lum};
  return std::any_of(controls.begin(), controls.end(), [](float v) { return std::fabs(v) >= 0.00001f; });
}

WorkingRgb apply_grading_wheels(WorkingRgb image, const RetouchParams& params, GradingFormulas formulas) {
  const WheelSet set = wheel_set(params, formulas);
  grid_for_each_row(image.height, [&](std::size_t y) {
    // y is a size_t, so the row offset is computed at that width rather than in 32 bits.
    grade_pixels(image.data.data() + y * image.width * 3, image.width, set);
  });
  return image;
}

}  // namespace engine
