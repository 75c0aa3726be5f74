// The tone equalizer: zone targets, the band solve, gain and EV clamps, the luminance map's sampling,
// normalisation and smoothing radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "portrait_retouching/color_grading/tone_equalizer.h"

namespace engine {
namespace {

// Zone k lies at k − 8 EV, and expected is a linear gain, not an EV shift.
struct ZoneTargetCase {
  std::size_t zone;
  float shadows;
  float highlights;
  float expected;
};

// The expected gains are 2^(2 · shadows · s + 2 · highlights · h), where s and h are bells
// exp(−d²/8) around −6 and −1.5 EV. Zone 0 lies 2 EV from −6, so s = exp(−0.5) = 0.6065 and full
// shadows give 2^1.213, about 2.32.
TEST(ToneEqualizerTargets, BellsAtMinusSixAndMinusOneAndAHalfEv) {
  const std::vector<ZoneTargetCase> cases = {
      {2, 0.0f, 0.0f, 1.0f},                                   // neutral: gain 1 everywhere
      {2, 1.0f, 0.0f, 4.0f},                                   // shadows +2 EV at −6 EV
      {2, -1.0f, 0.0f, 0.25f},                                 // and −2 EV
      {0, 1.0f, 0.0f, std::exp2(2.0f * 0.60653067f)},          // −8 EV, s = 0.6065
      {6, 0.0f, -1.0f, std::exp2(-2.0f * 0.9692332f)},         // −2 EV, h = 0.9692
      {8, 0.5f, 0.5f, std::exp2(0.011108996f + 0.7548396f)},   // 0 EV, both
  };
  for (const ZoneTargetCase& c : cases) {
    EXPECT_NEAR(tone_equalizer_zone_target(c.zone, c.shadows, c.highlights), c.expected, 1e-5f) << c.zone;
  }
}

// The eight centres split −8 to 0 EV into seven equal steps: band 3 sits at −8 + 3 · 8/7 =
// −4.5714. Apart from the two ends they fall between the whole-EV zones.
TEST(ToneEqualizerBands, CentresAndBasis) {
  EXPECT_FLOAT_EQ(tone_equalizer_band_centre(0), -8.0f);
  EXPECT_NEAR(tone_equalizer_band_centre(3), -4.571429f, 1e-6f);
  EXPECT_FLOAT_EQ(tone_equalizer_band_centre(7), 0.0f);
  EXPECT_FLOAT_EQ(tone_equalizer_basis(-3.0f, -3.0f), 1.0f);
  EXPECT_NEAR(tone_equalizer_basis(-1.0f, -3.0f), std::exp(-1.0f), 1e-6f);
}

// Σ w_j φ(zone, b_j) without the gain clamp.
float band_sum(const ToneEqualizerCurve& curve, float ev) {
  // The clamp is left out because targets reach 0.25 and 4 themselves, and clamping there would
  // hide an overshoot of the fit.
  float sum = 0.0f;
  for (std::size_t j = 0; j < kToneEqualizerBands; ++j) {
    sum += curve.weights[j] * tone_equalizer_basis(ev, tone_equalizer_band_centre(j));
  }
  return sum;
}

// Nine targets and eight weights leave no exact solution in general. The fit is the best one when
// its residual, taken as a vector over the zones, has a zero dot product with every band.
TEST(ToneEqualizerSolve, TheWeightsFitTheTargetsInTheLeastSquaresSense) {
  for (const auto& [shadows, highlights] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-0.4f, 0.7f}}) {
    const ToneEqualizerCurve curve = tone_equalizer_curve(shadows, highlights);
    ASSERT_TRUE(curve.solved);
    // Normal equations: the residual is orthogonal to every band.
    for (std::size_t j = 0; j < kToneEqualizerBands; ++j) {
      float dot = 0.0f;
      for (std::size_t k = 0; k < 9; ++k) {
        const float ev = -8.0f + static_cast<float>(k);
        const float residual = band_sum(curve, ev) - tone_equalizer_zone_target(k, shadows, highlights);
        dot += residual * tone_equalizer_basis(ev, tone_equalizer_band_centre(j));
      }
      EXPECT_NEAR(dot, 0.0f, 2e-3f) << shadows << " " << highlights << " band " << j;
    }
    // A best fit could still be a poor one, so the size of the residual is bounded separately.
    for (std::size_t k = 0; k < 9; ++k) {
      const float ev = -8.0f + static_cast<float>(k);
      EXPECT_NEAR(band_sum(curve, ev), tone_equalizer_zone_target(k, shadows, highlights), 0.02f) << k;
    }
  }
}

TEST(ToneEqualizerSolve, ANaNSliderLeavesItUnsolved) {
  EXPECT_FALSE(tone_equalizer_curve(std::nanf(""), 0.0f).solved);
  EXPECT_FALSE(tone_equalizer_curve(0.0f, std::nanf("")).solved);
}

// Built without the solver, so solved has to be set by hand; otherwise the gain would be 1
// whatever the weights.
ToneEqualizerCurve flat_curve(float weight) {
  ToneEqualizerCurve curve;
  curve.solved = true;
  curve.weights.fill(weight);
  return curve;
}

// Luminance 0.05 is about −4.3 EV, well inside the exposure range, so only the gain clamp acts
// here. The unsolved curve keeps weight 10, which would give 4 if the flag were ignored.
TEST(ToneEqualizerGain, ClampedToAQuarterAndFour) {
  EXPECT_EQ(tone_equalizer_gain(flat_curve(10.0f), 0.05f), 4.0f);
  EXPECT_EQ(tone_equalizer_gain(flat_curve(0.0f), 0.05f), 0.25f);
  EXPECT_EQ(tone_equalizer_gain(flat_curve(-3.0f), 0.05f), 0.25f);
  ToneEqualizerCurve unsolved = flat_curve(10.0f);
  unsolved.solved = false;
  EXPECT_EQ(tone_equalizer_gain(unsolved, 0.05f), 1.0f);
}

TEST(ToneEqualizerGain, TheExposureIsClampedToMinusEightToZeroEv) {
  ToneEqualizerCurve curve = flat_curve(0.0f);
  curve.weights[0] = 1.5f;  // a bell at −8 EV
  curve.weights[7] = 3.0f;  // and one at 0 EV
  EXPECT_EQ(tone_equalizer_gain(curve, 5.0f), tone_equalizer_gain(curve, 1.0f)) << "above 1 reads at 0 EV";
  EXPECT_EQ(tone_equalizer_gain(curve, 1e-5f), tone_equalizer_gain(curve, 1.0f / 256.0f)) << "below 2^-8 at -8 EV";
  EXPECT_EQ(tone_equalizer_gain(curve, 0.0f), tone_equalizer_gain(curve, 1.0f / 256.0f)) << "0 reads as 1e-10";
  EXPECT_NEAR(tone_equalizer_gain(curve, 1.0f / 256.0f), band_sum(curve, -8.0f), 1e-6f);
  // The two ends must differ, or the equalities above would also hold for a gain that ignores
  // luminance.
  EXPECT_NE(tone_equalizer_gain(curve, 1.0f / 256.0f), tone_equalizer_gain(curve, 1.0f));
}

// The gain by its definition: the band sum at the clamped exposure, clamped; 1 unsolved.
float gain_by_definition(const ToneEqualizerCurve& curve, float luminance) {
  if (!curve.solved) return 1.0f;
  // The floor of 1e-10 comes before the logarithm, so zero gives about −33 EV, which then clamps
  // to −8.
  const float ev = std::clamp(std::log2(std::max(luminance, 1e-10f)), -8.0f, 0.0f);
  return std::clamp(band_sum(curve, ev), 0.25f, 4.0f);
}

// Luminances over the whole clamped range and past both ends, each a little apart from the last.
std::vector<float> gain_row_luminances(std::size_t count) {
  std::vector<float> values(count);
  // The exposure starts at −9 EV and rises by 10/97 EV per value, so it passes 0 EV at index 88;
  // shorter rows meet the upper end only through the infinity.
  for (std::size_t i = 0; i < count; ++i) values[i] = std::exp2(-9.0f + 10.0f * static_cast<float>(i) / 97.0f);
  // Rows of up to three values have no room for these special inputs.
  if (count > 3) {
    values[1] = 0.0f;
    values[2] = std::numeric_limits<float>::infinity();
    values[3] = std::numeric_limits<float>::denorm_min();
  }
  return values;
}

TEST(ToneEqualizerGainRow, EveryValueIsTheGainOfItsOwnLuminanceWhateverTheRowsLength) {
  ToneEqualizerCurve uneven = flat_curve(0.0f);
  for (std::size_t j = 0; j < kToneEqualizerBands; ++j) uneven.weights[j] = 0.2f + 0.37f * static_cast<float>(j);
  ToneEqualizerCurve unsolved = tone_equalizer_curve(0.4f, -0.3f);
  unsolved.solved = false;
  const std::vector<ToneEqualizerCurve> curves = {tone_equalizer_curve(0.4f, -0.3f), tone_equalizer_curve(-0.8f, 0.6f),
                                                  uneven, unsolved};
  for (const std::size_t count : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{200}}) {
    const std::vector<float> luminance = gain_row_luminances(count);
    for (std::size_t c = 0; c < curves.size(); ++c) {
      // The extra slot catches a write past the row. No gain is below 0.25, so −1 also marks a
      // value that was left unwritten.
      std::vector<float> gains(count + 1, -1.0f);
      tone_equalizer_gain_row(curves[c], luminance.data(), gains.data(), count);
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(gains[i]), std::bit_cast<uint32_t>(gain_by_definition(curves[c], luminance[i])))
            << "curve " << c << ", " << count << " values, at " << i << " (luminance " << luminance[i] << ")";
        EXPECT_EQ(gains[i], tone_equalizer_gain(curves[c], luminance[i]));
      }
      EXPECT_EQ(gains[count], -1.0f) << "wrote past the row, curve " << c << ", " << count << " values";
    }
  }
}

// The radius is a twentieth of the shorter side, rounded down, and at least 8: side 100 gives 5,
// raised to 8, and 199 gives 9.
TEST(LuminanceLevels, SmoothingRadiusFollowsTheShorterSide) {
  EXPECT_EQ(luminance_smoothing_radius(100, 300), 8u);
  EXPECT_EQ(luminance_smoothing_radius(300, 100), 8u);
  EXPECT_EQ(luminance_smoothing_radius(2000, 3000), 100u);
  EXPECT_EQ(luminance_smoothing_radius(199, 5000), 9u);
}

// The last case passes a count of 11 for 4 × 3 pixels although the vector holds 12, so it is the
// count that is compared with the size.
TEST(LuminanceLevels, AMismatchedSizeGivesAnEmptyMap) {
  const std::vector<float> y(12, 0.5f);
  EXPECT_TRUE(sample_luminance_levels(y, 12, 0, 12).empty());
  EXPECT_TRUE(sample_luminance_levels(y, 12, 4, 0).empty());
  EXPECT_TRUE(sample_luminance_levels(y, 11, 4, 3).empty());
}

// The median is scaled to 0.0625 = 2^−4, and smoothing leaves a constant map as it is.
TEST(LuminanceLevels, AConstantImageLandsAtMinusFourEv) {
  const std::vector<float> y(30 * 20, 0.5f);
  for (float v : sample_luminance_levels(y, y.size(), 30, 20)) EXPECT_NEAR(v, 0.0625f, 1e-6f);
}

// Luminance 1 at even indices and 100 at odd ones: the median of every pixel is 100, of the even
// (every second) pixels 1.
std::vector<float> alternating(std::size_t count) {
  std::vector<float> y(count);
  for (std::size_t i = 0; i < count; ++i) y[i] = i % 2 == 0 ? 1.0f : 100.0f;
  return y;
}

// The steps of the map spelled out for a known median. Tests compare it exactly, so the order of
// the arithmetic matters: the scale is formed first, then multiplied in. The 1e-10 in the divisor
// keeps a median of zero from dividing by zero.
std::vector<float> expected_levels(const std::vector<float>& y, uint32_t w, uint32_t h, float median) {
  std::vector<float> map(y.size());
  const float scale = 0.0625f / (median + 1e-10f);
  for (std::size_t i = 0; i < y.size(); ++i) map[i] = std::max(y[i] * scale, 1e-10f);
  return guided_filter_self(map, map.size(), w, h, luminance_smoothing_radius(w, h), 1e-4f);
}

// 100 · 199 = 19900 pixels, half of them 1 and half 100; a median of 100 means the upper of the
// two middle values is taken.
TEST(LuminanceLevels, BelowTwentyThousandPixelsEveryPixelIsASample) {
  const std::vector<float> y = alternating(100 * 199);
  EXPECT_EQ(sample_luminance_levels(y, y.size(), 100, 199), expected_levels(y, 100, 199, 100.0f));
}

// Sampling every pixel would give median 100 and a scale a hundred times smaller, so a wrong
// stride cannot pass.
TEST(LuminanceLevels, LargerImagesAreSampledWithAStride) {
  const std::vector<float> y = alternating(200 * 200);  // stride 2: only the even pixels
  EXPECT_EQ(sample_luminance_levels(y, y.size(), 200, 200), expected_levels(y, 200, 200, 1.0f));
}

}  // namespace
}  // namespace engine
