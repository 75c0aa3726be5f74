// The tone block's steps on the encoded planes: shadows and highlights through the tone equalizer, the
// tone curves through their tables, then vibrance and saturation while the planes are decoded into a
// linear interleaved image.
#pragma once

#include <optional>

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/tone_curve_tables.h"
#include "portrait_retouching/color_grading/tone_equalizer.h"
#include "portrait_retouching/color_grading/tone_pass.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// The solved curve and the smoothed luminance map, of the planes' size, that the gain is read from.
struct ToneEqualizerLevels {
  ToneEqualizerCurve curve;
  std::vector<float> smoothed;
};
// Nothing when both sliders are below 1e-6, the curve is unsolved or the luminance map cannot be built:
// then the step leaves the planes as they are.
std::optional<ToneEqualizerLevels> shadows_highlights_levels(const EncodedPlaneView& planes,
                                                             const RetouchParams& params);

// Scales each pixel by the tone-equalizer gain at its smoothed luminance, where the levels above exist.
void shadows_highlights(EncodedPlanes& planes, const RetouchParams& params);
// The per-pixel half, for a given curve and smoothed map of the planes' size.
void apply_tone_equalizer_gain(EncodedPlanes& planes, const ToneEqualizerCurve& curve,
                               const std::vector<float>& smoothed);

// The tables of one call: a table only for a curve that is not the identity.
struct ToneCurveTables {
  std::optional<CurveTable> region;
  std::optional<CurveTable> rgb;
  std::optional<CurveTable> red;
  std::optional<CurveTable> green;
  std::optional<CurveTable> blue;
  std::optional<CurveTable> luma;
};
ToneCurveTables tone_curve_tables(const RetouchParams& params);

// Region, RGB, per-channel, then luma tables on every pixel; written back unclamped.
void apply_tone_curves(EncodedPlanes& planes, const ToneCurveTables& tables);

// Vibrance and saturation on the encoded values (when either is active), then decoded and interleaved.
WorkingRgb vibrance_saturation_decode(const EncodedPlanes& planes, const RetouchParams& params);

// The steps after the tone pass in one pass over the planes, each pixel going through the gain (given
// levels), the curves (given tables), vibrance and saturation, and the decode while it is in registers:
// the same image as the steps one after another, without rewriting the planes in between. With the GPU's
// formulas the encoded values are first brought to at most 1, as its curve lookups clamp their input.
WorkingRgb finish_tone_planes(const EncodedPlaneView& planes, const ToneEqualizerLevels* levels,
                              const ToneCurveTables* tables, const RetouchParams& params,
                              GradingFormulas formulas = GradingFormulas::cpu);
// The same steps written over `out`, an interleaved image of the planes' size (one whose pixels the tone
// pass has already read, say).
void finish_tone_planes_into(const EncodedPlaneView& planes, const ToneEqualizerLevels* levels,
                             const ToneCurveTables* tables, const RetouchParams& params, GradingFormulas formulas,
                             WorkingRgb& out);

}  // namespace engine
