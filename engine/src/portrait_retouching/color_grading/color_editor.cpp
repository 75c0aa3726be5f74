/*
 * Shifts hue, saturation and lightness of the pixels whose hue lies near a chosen centre. Each
 * pixel is handled alone: edit_pixel skips near-greys, converts to HSL, and multiplies the hue
 * weight by a chroma weight. That single product scales all three shifts, so they fade out
 * together at the edge of the range.
 */
#include "portrait_retouching/color_grading/color_editor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "portrait_retouching/color_grading/color_pass_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"

namespace engine {
namespace {

constexpr float kEditorMinChroma = 0.03f;
constexpr float kEditorFullChroma = 0.06f;

float edited_lightness(float l, float dl) {
  if (!(std::fabs(dl) > 0.00001f)) return l;
  // Raised by a power curve (never past 1), lowered linearly.
  if (dl > 0.0f) return std::pow(std::max(l, 0.000001f), 1.0f / (1.0f + 0.8f * dl));
  return std::max(l * (1.0f + 0.45f * dl), 0.0f);
}

void edit_pixel(float* px, const RetouchParams& p) {
  const float d = std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]});
  // Hue is unstable close to grey, so such pixels stay untouched. Above this gate the weight
  // starts at 0.03 / 0.06 = 0.5 and reaches 1 at a spread of 0.06.
  if (!(d >= kEditorMinChroma)) return;
  const HslPixel c = rgb_to_hsl(px[0], px[1], px[2]);
  const float hue_weight = color_editor_hue_weight(hue_distance(c.h, p.ce_hue_center), p.ce_hue_range, p.ce_smoothness);
  if (hue_weight < 0.00001f) return;
  const float weight = hue_weight * std::min(d / kEditorFullChroma, 1.0f);
  const float ds = p.ce_sat_shift * weight;
  // A raise only uses the headroom left: s = 0.5 with ds = 1 becomes 0.75. A cut is proportional,
  // and ds = -1 removes all saturation.
  const float sf = p.ce_sat_shift > 0.0f ? 1.0f + ds * (1.0f - c.s) : 1.0f + ds;
  store_hsl(px, {turn_hue(c.h, p.ce_hue_shift * 30.0f * weight), clamp_unit(c.s * sf),
                 edited_lightness(c.l, p.ce_lum_shift * weight)});
}

}  // namespace

float color_editor_hue_weight(float dist, float range, float smoothness) {
  const float hard = range * 0.5f;
  const float soft = range + smoothness * range;
  // With range 60 and smoothness 0.5 the edge runs from 30 to 90, and a distance of 60 weighs 0.5.
  // For a range of 0 these two tests return before the cosine could divide by 0.
  if (dist <= hard) return 1.0f;
  if (dist >= soft) return 0.0f;
  return 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * (dist - hard) / (soft - hard)));
}

bool color_editor_active(const RetouchParams& p) {
  return std::fabs(p.ce_hue_shift) >= 0.00001f || std::fabs(p.ce_sat_shift) >= 0.00001f ||
         std::fabs(p.ce_lum_shift) >= 0.00001f;
}

WorkingRgb apply_color_editor(const WorkingRgb& image, const RetouchParams& params) {
  return grading_map_pixels(image, [&](float* px, uint32_t, uint32_t) { edit_pixel(px, params); });
}

}  // namespace engine
