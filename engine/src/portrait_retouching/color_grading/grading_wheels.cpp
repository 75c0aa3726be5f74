#include "portrait_retouching/color_grading/grading_wheels.h"

#include <algorithm>
#include <cmath>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"

namespace engine {
namespace {

struct Wheel {
  std::array<float, 3> tint;
  float sat;
  float lum;
};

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
  if (wheel.sat < 0.00001f || weight < 0.00001f) return;
  const float old = std::max(grading_luminance(px[0], px[1], px[2]), 0.0f);
  const float amount = weight * wheel.sat * std::min(std::max(old, 0.03f), 1.0f) * 0.7f;
  for (size_t c = 0; c < 3; ++c) px[c] = grading_zero_clamp(px[c] + wheel.tint[c] * amount);
  const float now = grading_luminance(px[0], px[1], px[2]);
  if (!(now > 0.000001f)) return;
  const float ratio = std::min(std::max(old / now, 0.5f), 2.0f);
  for (size_t c = 0; c < 3; ++c) px[c] *= ratio;
}

void grade_pixel(float* px, const WheelSet& set) {
  const WheelWeights w = wheel_weights(grading_luminance(px[0], px[1], px[2]), set.balance, set.blend, set.formulas);
  const std::array<float, 4> weights = {w.shadow, w.midtone, w.highlight, 1.0f};
  for (size_t i = 0; i < 4; ++i) tint_pixel(px, set.wheels[i], weights[i]);
  const float dl = (set.wheels[0].lum * w.shadow + set.wheels[1].lum * w.midtone + set.wheels[2].lum * w.highlight +
                    set.wheels[3].lum) *
                   0.2f;
  for (size_t c = 0; c < 3; ++c) px[c] = grading_zero_clamp(std::fabs(dl) > 0.00001f ? px[c] + dl : px[c]);
}

}  // namespace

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
  grading_update_pixels(image, [&](float* px, uint32_t, uint32_t) { grade_pixel(px, set); });
  return image;
}

}  // namespace engine
