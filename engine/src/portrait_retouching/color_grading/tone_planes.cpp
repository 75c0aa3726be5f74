#include "portrait_retouching/color_grading/tone_planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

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

}  // namespace

void apply_tone_equalizer_gain(EncodedPlanes& planes, const ToneEqualizerCurve& curve,
                               const std::vector<float>& smoothed) {
  if (!curve.solved) return;
  grading_for_each_index(smoothed.size(), [&](std::size_t i) {
    const float scale = tone_equalizer_gain(curve, smoothed[i]);
    if (std::fabs(scale - 1.0f) < 0.000001f) return;
    for (std::vector<float>* plane : {&planes.r, &planes.g, &planes.b}) {
      float& v = (*plane)[i];
      v = grading_encode(std::max(grading_decode(v) * scale, 0.0f));
    }
  });
}

void shadows_highlights(EncodedPlanes& planes, const RetouchParams& params) {
  const float hl = std::clamp(params.highlights, -1.0f, 1.0f);
  const float sh = std::clamp(params.shadows, -1.0f, 1.0f);
  if (std::fabs(hl) < 0.000001f && std::fabs(sh) < 0.000001f) return;
  const ToneEqualizerCurve curve = tone_equalizer_curve(sh, hl);
  const std::size_t count = planes.r.size();
  const auto luminance = advised_scratch<float>(count);
  grading_for_each_index(count, [&](std::size_t i) {
    luminance[i] = std::max(grading_luminance(grading_decode(planes.r[i]), grading_decode(planes.g[i]),
                                              grading_decode(planes.b[i])),
                            0.0f);
  });
  const std::vector<float> smoothed =
      sample_luminance_levels(std::span<const float>(luminance.get(), count), count, planes.width, planes.height);
  if (smoothed.size() != count || count == 0) return;
  apply_tone_equalizer_gain(planes, curve, smoothed);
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
    const Rgb3f v = tone_curve_pixel({planes.r[i], planes.g[i], planes.b[i]}, tables);
    planes.r[i] = v[0];
    planes.g[i] = v[1];
    planes.b[i] = v[2];
  });
}

WorkingRgb vibrance_saturation_decode(const EncodedPlanes& planes, const RetouchParams& params) {
  const bool saturation_on = grading_active(params.color_saturation);
  const bool vibrance_on = grading_active(params.vibrance);
  const float k_sat = saturation_on ? 1.0f + params.color_saturation : 1.0f;
  const float vibrance = params.vibrance;
  WorkingRgb out;
  out.width = planes.width;
  out.height = planes.height;
  out.data = zeroed_vector<float>(planes.r.size() * 3);
  grading_for_each_index(planes.r.size(), [&](std::size_t i) {
    Rgb3f v = {planes.r[i], planes.g[i], planes.b[i]};
    if (saturation_on || vibrance_on) {
      const float avg = (v[0] + v[1] + v[2]) / 3.0f;
      float vib = 0.0f;
      if (vibrance_on) {
        const float spread = std::sqrt((avg - v[0]) * (avg - v[0]) + (avg - v[1]) * (avg - v[1]) +
                                       (avg - v[2]) * (avg - v[2]));
        vib = vibrance * (1.0f - std::pow(spread, std::fabs(vibrance)));
      }
      const float k = k_sat + vib;
      for (float& c : v) c = std::max(avg + (c - avg) * k, 0.0f);
    }
    for (std::size_t c = 0; c < 3; ++c) out.data[3 * i + c] = grading_decode(v[c]);
  });
  return out;
}

}  // namespace engine
