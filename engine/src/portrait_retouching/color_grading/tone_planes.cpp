/*
 * Carries the encoded planes through the shadows/highlights gain, the tone curves and
 * vibrance/saturation, and decodes them to an interleaved linear image. The gain needs a smoothed
 * luminance map of the whole image, so shadows_highlights_levels must finish before any pixel is
 * scaled; the remaining work is per pixel. finish_tone_planes_into does it all in one sweep over
 * short runs, while shadows_highlights and apply_tone_curves do their steps in place as separate
 * passes. Both routes share the same run and pixel helpers.
 */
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

// An identity curve yields no table, which lookup_if_built takes as a step to skip.
std::optional<CurveTable> point_curve_table(const CurvePoints& points) {
  if (is_identity_curve(points)) return std::nullopt;
  return curve_points_to_lut(points);
}

// Without a table the value passes unchanged, even above 1. An identity table would not be
// equivalent, since the lookup clamps its input to 0..1.
float lookup_if_built(const std::optional<CurveTable>& table, float v) {
  return table ? curve_table_lookup(*table, v) : v;
}

// The order is part of the look: region curve, shared curve, channel curves, then luma, each
// reading the previous result.
Rgb3f tone_curve_pixel(Rgb3f v, const ToneCurveTables& t) {
  for (float& c : v) c = lookup_if_built(t.region, c);
  for (float& c : v) c = lookup_if_built(t.rgb, c);
  v = {lookup_if_built(t.red, v[0]), lookup_if_built(t.green, v[1]), lookup_if_built(t.blue, v[2])};
  if (t.luma) {
    const float yc = grading_luminance(v[0], v[1], v[2]);
    if (yc > 0.000001f) {
      // The luma curve scales all three channels alike, keeping their proportions. If yc = 0.25
      // maps to 0.5, the pixel doubles. Above 1 the table's end is used but the division is by the
      // real yc, so 1.25 with an end value of 1 scales by 0.8.
      const float scale = curve_table_lookup(*t.luma, std::min(yc, 1.0f)) / yc;
      for (float& c : v) c *= scale;
    }
  }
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
  // The table is built only for |vibrance| up to 1; beyond that vibrance_power falls back to
  // std::pow.
  if (s.vibrance_on && std::fabs(s.vibrance) <= 1.0f) s.vibrance_power.emplace(std::fabs(s.vibrance));
  return s;
}

float vibrance_power(const SaturationSettings& s, float spread) {
  return s.vibrance_power ? (*s.vibrance_power)(spread) : std::pow(spread, std::fabs(s.vibrance));
}

// Vibrance and saturation on the encoded pixel.
Rgb3f saturated(Rgb3f v, const SaturationSettings& s) {
  if (s.saturation_on || s.vibrance_on) {
    const float avg = (v[0] + v[1] + v[2]) / 3.0f;
    float vib = 0.0f;
    if (s.vibrance_on) {
      const float spread =
          std::sqrt((avg - v[0]) * (avg - v[0]) + (avg - v[1]) * (avg - v[1]) + (avg - v[2]) * (avg - v[2]));
      // A small spread gives a small power and so a larger boost, which favours muted pixels. For
      // (0.6, 0.4, 0.2) and vibrance 0.5 the spread is 0.283, its power 0.532 and vib 0.234.
      vib = s.vibrance * (1.0f - vibrance_power(s, spread));
    }
    // The two effects add up in one factor around the average. With k = 1.234 the same pixel
    // becomes (0.647, 0.4, 0.153); saturation −1 alone gives k = 0, a grey.
    const float k = s.k_sat + vib;
    for (float& c : v) c = std::max(avg + (c - avg) * k, 0.0f);
  }
  return v;
}

// The pixels of a run of the planes: at most this many, their channels in scratch space while the decoding
// and encoding go through their tables a channel's run at a time.
constexpr std::size_t kPlaneRun = 256;
using PlaneRunChannel = std::array<float, kPlaneRun>;
using PlaneRun = std::array<PlaneRunChannel, 3>;

// The tone-equalizer gain on a run: each pixel whose gain is not within 1e-6 of 1 scaled in linear light.
void equalize_run(PlaneRun& v, const ToneEqualizerCurve& curve, const float* smoothed, std::size_t count) {
  PlaneRunChannel scale;
  tone_equalizer_gain_row(curve, smoothed, scale.data(), count);
  for (PlaneRunChannel& channel : v) {
    PlaneRunChannel scaled;
    // Decoded into separate scratch so that channel keeps the encoded originals for the selection
    // below.
    grading_decode_row(channel.data(), scaled.data(), count);
    for (std::size_t i = 0; i < count; ++i) scaled[i] = std::max(scaled[i] * scale[i], 0.0f);
    grading_encode_row(scaled.data(), scaled.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
      // Pixels with a gain of about 1 keep their exact encoded value instead of one that went
      // through decoding and encoding.
      if (!(std::fabs(scale[i] - 1.0f) < 0.000001f)) channel[i] = scaled[i];
    }
  }
}

Rgb3f plane_pixel(const EncodedPlanes& planes, std::size_t i) { return {planes.r[i], planes.g[i], planes.b[i]}; }

// Entries past count stay uninitialised, so callers must stop at count.
PlaneRun plane_run(const EncodedPlaneView& planes, std::size_t first, std::size_t count) {
  PlaneRun run;
  std::copy_n(planes.r + first, count, run[0].data());
  std::copy_n(planes.g + first, count, run[1].data());
  std::copy_n(planes.b + first, count, run[2].data());
  return run;
}

void store_plane_pixel(EncodedPlanes& planes, std::size_t i, const Rgb3f& v) {
  planes.r[i] = v[0];
  planes.g[i] = v[1];
  planes.b[i] = v[2];
}

}  // namespace

void apply_tone_equalizer_gain(EncodedPlanes& planes, const ToneEqualizerCurve& curve,
                               const std::vector<float>& smoothed) {
  if (!curve.solved) return;
  // The length comes from smoothed, so each plane must hold at least that many values. A run
  // writes back only its own range.
  grading_for_each_run(smoothed.size(), kPlaneRun, [&](std::size_t begin, std::size_t end) {
    PlaneRun v = plane_run(planes, begin, end - begin);
    equalize_run(v, curve, smoothed.data() + begin, end - begin);
    for (std::size_t i = 0; i < end - begin; ++i) store_plane_pixel(planes, begin + i, {v[0][i], v[1][i], v[2][i]});
  });
}

std::optional<ToneEqualizerLevels> shadows_highlights_levels(const EncodedPlaneView& planes,
                                                             const RetouchParams& params) {
  const float hl = std::clamp(params.highlights, -1.0f, 1.0f);
  const float sh = std::clamp(params.shadows, -1.0f, 1.0f);
  // With both sliders neutral there is no gain to apply, and the costly luminance map is skipped.
  if (std::fabs(hl) < 0.000001f && std::fabs(sh) < 0.000001f) return std::nullopt;
  // Shadows come first in this call; both arguments are floats, so a swap would compile unnoticed.
  ToneEqualizerCurve curve = tone_equalizer_curve(sh, hl);
  if (!curve.solved) return std::nullopt;
  const std::size_t count = planes.size;
  const auto luminance = advised_scratch<float>(count);
  // Fills every entry of the scratch plane before it is read: the median and the filter below look
  // across the whole image.
  grading_for_each_run(count, kPlaneRun, [&](std::size_t begin, std::size_t end) {
    PlaneRun linear;
    grading_decode_row(planes.r + begin, linear[0].data(), end - begin);
    grading_decode_row(planes.g + begin, linear[1].data(), end - begin);
    grading_decode_row(planes.b + begin, linear[2].data(), end - begin);
    for (std::size_t i = 0; i < end - begin; ++i) {
      luminance[begin + i] = std::max(grading_luminance(linear[0][i], linear[1][i], linear[2][i]), 0.0f);
    }
  });
  std::vector<float> smoothed =
      sample_luminance_levels(std::span<const float>(luminance.get(), count), count, planes.width, planes.height);
  // A size mismatch gives an empty map, which must not reach code that indexes it per pixel. The
  // second test covers an empty image, where both sizes are 0.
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
  // The region table softens both ends even with its sliders at 0, so it is built only when at
  // least one slider is active.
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
  // Null levels and tables skip those steps, for planes that already carry them.
  return finish_tone_planes(planes, nullptr, nullptr, params);
}

WorkingRgb finish_tone_planes(const EncodedPlaneView& planes, const ToneEqualizerLevels* levels,
                              const ToneCurveTables* tables, const RetouchParams& params,
                              GradingFormulas formulas) {
  WorkingRgb out{zeroed_vector<float>(planes.size * 3), planes.width, planes.height};
  finish_tone_planes_into(planes, levels, tables, params, formulas, out);
  return out;
}

// levels->smoothed needs one entry per plane value. The planes must not lie in out's own buffer,
// as the resize may move it.
void finish_tone_planes_into(const EncodedPlaneView& planes, const ToneEqualizerLevels* levels,
                             const ToneCurveTables* tables, const RetouchParams& params, GradingFormulas formulas,
                             WorkingRgb& out) {
  const SaturationSettings saturation = saturation_settings(params);
  const bool clamp_to_one = formulas == GradingFormulas::gpu;
  out.data.resize(planes.size * 3);
  out.width = planes.width;
  out.height = planes.height;
  grading_for_each_run(planes.size, kPlaneRun, [&](std::size_t begin, std::size_t end) {
    const std::size_t count = end - begin;
    PlaneRun v = plane_run(planes, begin, count);
    if (levels) equalize_run(v, levels->curve, levels->smoothed.data() + begin, count);
    for (std::size_t i = 0; i < count; ++i) {
      Rgb3f pixel = {v[0][i], v[1][i], v[2][i]};
      if (clamp_to_one) {
        // The GPU formula cuts values at 1 after the gain and before the curves; otherwise values
        // above 1 reach the curves and saturation as they are.
        for (float& c : pixel) c = std::min(c, 1.0f);
      }
      if (tables) pixel = tone_curve_pixel(pixel, *tables);
      pixel = saturated(pixel, saturation);
      for (std::size_t c = 0; c < 3; ++c) v[c][i] = pixel[c];
    }
    float* pixels = out.data.data() + 3 * begin;
    // Decoding comes last because the curves and saturation work on encoded values.
    for (PlaneRunChannel& channel : v) grading_decode_row(channel.data(), channel.data(), count);
    // Interleaves the channels; a run fills only floats 3 · begin up to 3 · end, so runs never
    // overlap.
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t c = 0; c < 3; ++c) pixels[3 * i + c] = v[c][i];
    }
  });
}

}  // namespace engine
