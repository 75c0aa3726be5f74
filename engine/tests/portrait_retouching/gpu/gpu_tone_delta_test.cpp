// The shadows and highlights gain pass on the GPU against a host port of its shader: the log2 of the
// smoothed luminance kept within -8..0 EV, the eight Gaussians, the gain kept within 0.25..4, and no gain
// without fitted factors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/gpu_shadows_highlights.h"

namespace engine::testing {
namespace {

using GpuToneDelta = GpuTest;

// The pass's arithmetic on the host, in single precision, from its GLSL.
float tone_gain(float smoothed, const ToneEqualizerCurve& curve) {
  if (!curve.solved) return 1.0f;
  const float e = std::min(std::max(std::log2(std::max(smoothed, 1e-10f)), -8.0f), 0.0f);
  const float sigma = std::numbers::sqrt2_v<float>;
  const float denominator = 2.0f * sigma * sigma;
  float result = 0.0f;
  for (std::size_t i = 0; i < kToneEqualizerBands; ++i) {
    const float d = e - (-8.0f + 8.0f * static_cast<float>(i) / 7.0f);
    result += std::exp(-d * d / denominator) * curve.weights[i];
  }
  return std::min(std::max(result, 0.25f), 4.0f);
}

// The gain plane of the smoothed luminance plane, run alone: the planes ride in the pixel buffers.
std::vector<float> gains_on_gpu(const std::vector<float>& smoothed, const ToneEqualizerCurve& curve) {
  const auto n = static_cast<uint32_t>(smoothed.size());
  WorkingRgb image{std::vector<float>(std::size_t{n} * 3, 0.0f), n, 1};
  std::copy(smoothed.begin(), smoothed.end(), image.data.begin());
  const auto words = tone_delta_uniform(n, 1, curve);
  const WorkingRgb out = run_grade_passes(image, [&](GradeRecorder& r) {
    r.recording().dispatch(r.pipeline("sh_tone_delta"), {r.current(), r.spare(), r.uniform(words, "sh_tone")},
                           r.pixels());
    r.swap();
  });
  if (out.data.size() < n) return {};
  return {out.data.begin(), out.data.begin() + n};
}

ToneEqualizerCurve flat_curve(float weight) {
  ToneEqualizerCurve curve{.solved = true};
  curve.weights.fill(weight);
  return curve;
}

TEST_F(GpuToneDelta, TheGainMatchesItsPortAtItsEdges) {
  // Zero and below 2^-8 meet the lower log2 clamp, 1 and above the upper one.
  const std::vector<float> smoothed = {0.0f, 1e-12f, std::exp2(-9.0f), std::exp2(-8.0f), 0.003f, 0.03f, 0.18f,
                                       0.5f, 0.999f, 1.0f, 4.0f};
  struct Case {
    const char* name;
    ToneEqualizerCurve curve;
    bool gains;  // whether any gain differs from 1
  };
  const Case cases[] = {
      {"no fitted factors: gain 1", ToneEqualizerCurve{.solved = false, .weights = flat_curve(3.0f).weights}, false},
      {"shadows up", tone_equalizer_curve(1.0f, 0.0f), true},
      {"highlights down", tone_equalizer_curve(0.0f, -1.0f), true},
      {"both at once", tone_equalizer_curve(-0.7f, 0.8f), true},
      {"large weights meet the upper gain clamp", flat_curve(5.0f), true},
      {"small weights meet the lower gain clamp", flat_curve(0.01f), true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(!c.gains || c.curve.solved) << c.name;
    const std::vector<float> gpu = gains_on_gpu(smoothed, c.curve);
    ASSERT_EQ(gpu.size(), smoothed.size()) << c.name;
    float off_one = 0.0f;
    for (std::size_t i = 0; i < smoothed.size(); ++i) {
      EXPECT_NEAR(gpu[i], tone_gain(smoothed[i], c.curve), 1e-4f) << c.name << ", luminance " << smoothed[i];
      off_one = std::max(off_one, std::abs(gpu[i] - 1.0f));
    }
    if (c.gains) {
      EXPECT_GT(off_one, 1e-3f) << c.name;
    } else {
      EXPECT_EQ(off_one, 0.0f) << c.name;
    }
  }
  // The clamps themselves: the first two luminances share the gain of 2^-8, the last two that of 1.
  const std::vector<float> gpu = gains_on_gpu(smoothed, tone_equalizer_curve(1.0f, -1.0f));
  ASSERT_EQ(gpu.size(), smoothed.size());
  EXPECT_EQ(gpu[0], gpu[3]);
  EXPECT_EQ(gpu[1], gpu[3]);
  EXPECT_EQ(gpu[2], gpu[3]);
  EXPECT_EQ(gpu[10], gpu[9]);
  const std::vector<float> high = gains_on_gpu(smoothed, flat_curve(5.0f));
  const std::vector<float> low = gains_on_gpu(smoothed, flat_curve(0.01f));
  ASSERT_EQ(high.size(), smoothed.size());
  ASSERT_EQ(low.size(), smoothed.size());
  EXPECT_EQ(*std::max_element(high.begin(), high.end()), 4.0f);
  EXPECT_EQ(*std::min_element(low.begin(), low.end()), 0.25f);
}

}  // namespace
}  // namespace engine::testing
