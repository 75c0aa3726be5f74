#include "portrait_retouching/color_grading/tone_planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

std::optional<CurveTable> point_curve_table(const CurvePoints& points) {
  if (is_identity_curve(points)) return std::nullopt;
  return curve_points_to_lut(points);
}

float lookup_if_built(const std::optional<CurveTable>& table, float v) {
  return table ? curve_table_lookup(*table, v) : v;
}

Rgb3f tone_curve_pixel(Rgb3f v, const ToneCurveTables& t) {
  for (float& c : v) c = lookup_if_built(t.region, c);
  for (float& c : v) c = lookup_if_built(t.rgb, c);
  v = {lookup_if_built(t.red, v[0]), lookup_if_built(t.green, v[1]), lookup_if_built(t.blue, v[2])};
  if (t.luma) {
    const float yc = grading_luminance(v[0], v[1], v[2]);
    if (yc > 0.000001f) {
      const float scale = curve_table_lookup(*t.luma, std::min(yc, 1.0f)) / yc;
      for (float& c : v) c *= scale;
    }
  }
  return v;
}

// The encoded pixel scaled in linear light by the gain at its smoothed luminance.
Rgb3f equalized_pixel(Rgb3f v, const ToneEqualizerCurve& curve, float smoothed) {
  const float scale = tone_equalizer_gain(curve, smoothed);
  if (std::fabs(scale - 1.0f) < 0.000001f) return v;
  for (float& c : v) c = grading_encode(std::max(grading_decode(c) * scale, 0.0f));
  return v;
}

struct SaturationSettings {
  bool saturation_on = false;
  bool vibrance_on = false;
  float k_sat = 1.0f;
  float vibrance = 0.0f;
  // x^|vibrance| by table for the clamped range of vibrance.
  std::optional<GammaTable> vibrance_power;
};

SaturationSettings saturation_settings(const RetouchParams& params) {
  const bool saturation_on = grading_active(params.color_saturation);
  SaturationSettings s{saturation_on, grading_active(params.vibrance),
                       saturation_on ? 1.0f + params.color_saturation : 1.0f, params.vibrance, std::nullopt};
  if (s.vibrance_on && std::fabs(s.vibrance) <= 1.0f) s.vibrance_power.emplace(std::fabs(s.vibrance));
  return s;
}

float vibrance_power(const SaturationSettings& s, float spread) {
  return s.vibrance_power ? (*s.vibrance_power)(spread) : std::pow(spread, std::fabs(s.vibrance));
}

// Vibrance and saturation on the encoded pixel, then each channel decoded into `out`.
void saturate_and_decode(Rgb3f v, const SaturationSettings& s, float* out) {
  if (s.saturation_on || s.vibrance_on) {
    const float avg = (v[0] + v[1] + v[2]) / 3.0f;
    float vib = 0.0f;
    if (s.vibrance_on) {
      const float spread =
          std::sqrt((avg - v[0]) * (avg - v[0]) + (avg - v[1]) * (avg - v[1]) + (avg - v[2]) * (avg - v[2]));
      vib = s.vibrance * (1.0f - vibrance_power(s, spread));
    }
    const float k = s.k_sat + vib;
    for (float& c : v) c = std::max(avg + (c - avg) * k, 0.0f);
  }
  for (std::size_t c = 0; c < 3; ++c) out[c] = grading_decode(v[c]);
}

Rgb3f plane_pixel(const EncodedPlanes& planes, std::size_t i) { return {planes.r[i], planes.g[i], planes.b[i]}; }

void store_plane_pixel(EncodedPlanes& planes, std::size_t i, const Rgb3f& v) {
  planes.r[i] = v[0];
  planes.g[i] = v[1];
  planes.b[i] = v[2];
}

}  // namespace

void apply_tone_equalizer_gain(EncodedPlanes& planes, const ToneEqualizerCurve& curve,
                               const std::vector<float>& smoothed) {
  if (!curve.solved) return;
  grading_for_each_index(smoothed.size(), [&](std::size_t i) {
    store_plane_pixel(planes, i, equalized_pixel(plane_pixel(planes, i), curve, smoothed[i]));
  });
}

std::optional<ToneEqualizerLevels> shadows_highlights_levels(const EncodedPlanes& planes,
                                                             const RetouchParams& params) {
  const float hl = std::clamp(params.highlights, -1.0f, 1.0f);
  const float sh = std::clamp(params.shadows, -1.0f, 1.0f);
  if (std::fabs(hl) < 0.000001f && std::fabs(sh) < 0.000001f) return std::nullopt;
  ToneEqualizerCurve curve = tone_equalizer_curve(sh, hl);
  if (!curve.solved) return std::nullopt;
  const std::size_t count = planes.r.size();
  const auto luminance = advised_scratch<float>(count);
  grading_for_each_index(count, [&](std::size_t i) {
    luminance[i] = std::max(grading_luminance(grading_decode(planes.r[i]), grading_decode(planes.g[i]),
                                              grading_decode(planes.b[i])),
                            0.0f);
  });
  std::vector<float> smoothed =
      sample_luminance_levels(std::span<const float>(luminance.get(), count), count, planes.width, planes.height);
  if (smoothed.size() != count || count == 0) return std::nullopt;
  return ToneEqualizerLevels{curve, std::move(smoothed)};
}

void shadows_highlights(EncodedPlanes& planes, const RetouchParams& params) {
  if (const auto levels = shadows_highlights_levels(planes, params)) {
    apply_tone_equalizer_gain(planes, levels->curve, levels->smoothed);
  }
}

ToneCurveTables tone_curve_tables(const RetouchParams& p) {
  ToneCurveTables tables;
  const std::array sliders = {p.curve_highlights, p.curve_lights, p.curve_darks, p.curve_shadows};
  if (std::any_of(sliders.begin(), sliders.end(), [](float v) { return std::fabs(v) >= kGradingNeutral; })) {
    tables.region = tone_region_lut({p.curve_highlights, p.curve_lights, p.curve_darks, p.curve_shadows});
  }
  tables.rgb = point_curve_table(p.curve_rgb_points);
  tables.luma = point_curve_table(p.curve_luma_points);
  tables.red = point_curve_table(p.curve_red_points);
  tables.green = point_curve_table(p.curve_green_points);
  tables.blue = point_curve_table(p.curve_blue_points);
  return tables;
}

void apply_tone_curves(EncodedPlanes& planes, const ToneCurveTables& tables) {
  grading_for_each_index(planes.r.size(), [&](std::size_t i) {
    store_plane_pixel(planes, i, tone_curve_pixel(plane_pixel(planes, i), tables));
  });
}

WorkingRgb vibrance_saturation_decode(const EncodedPlanes& planes, const RetouchParams& params) {
  return finish_tone_planes(planes, nullptr, nullptr, params);
}

WorkingRgb finish_tone_planes(const EncodedPlanes& planes, const ToneEqualizerLevels* levels,
                              const ToneCurveTables* tables, const RetouchParams& params,
                              GradingFormulas formulas) {
  WorkingRgb out{zeroed_vector<float>(planes.r.size() * 3), planes.width, planes.height};
  finish_tone_planes_into(planes, levels, tables, params, formulas, out);
  return out;
}

void finish_tone_planes_into(const EncodedPlanes& planes, const ToneEqualizerLevels* levels,
                             const ToneCurveTables* tables, const RetouchParams& params, GradingFormulas formulas,
                             WorkingRgb& out) {
  const SaturationSettings saturation = saturation_settings(params);
  const bool clamp_to_one = formulas == GradingFormulas::gpu;
  out.data.resize(planes.r.size() * 3);
  out.width = planes.width;
  out.height = planes.height;
  grading_for_each_index(planes.r.size(), [&](std::size_t i) {
    Rgb3f v = plane_pixel(planes, i);
    if (levels) v = equalized_pixel(v, levels->curve, levels->smoothed[i]);
    if (clamp_to_one) {
      for (float& c : v) c = std::min(c, 1.0f);
    }
    if (tables) v = tone_curve_pixel(v, *tables);
    saturate_and_decode(v, saturation, out.data.data() + 3 * i);
  });
}

}  // namespace engine
