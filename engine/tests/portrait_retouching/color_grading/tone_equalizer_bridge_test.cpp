// solveToneEqualizerCurve through the raw bridge call: the weights of (0, 0), and the absent reply.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "portrait_retouching/color_grading/tone_equalizer.h"
#include "support/bridge_call.h"

namespace engine {
namespace {

using Weights = std::optional<std::vector<float>>;

class ToneEqualizerBridge : public ::testing::Test {
 protected:
  void SetUp() override { testing::RecordingPort::instance().install(); }

  static Weights solve(float shadows, float highlights) {
    return testing::result_of<Weights>(
        testing::call(bridge::FunctionId::solve_tone_equalizer_curve, shadows, highlights));
  }
};

// Nine zones are checked against eight bands, so the sum can only come near 1, hence the tolerance
// of 0.01. The reply carries bare weights, and the band sum is rebuilt here from the basis and the
// centres.
TEST_F(ToneEqualizerBridge, NeutralSlidersGiveWeightsWhoseBandsReproduceGainOne) {
  const Weights weights = solve(0.0f, 0.0f);
  ASSERT_TRUE(weights.has_value());
  ASSERT_EQ(weights->size(), 8u);
  for (int zone = 0; zone <= 8; ++zone) {
    const float ev = -8.0f + static_cast<float>(zone);
    float gain = 0.0f;
    for (std::size_t j = 0; j < 8; ++j) gain += (*weights)[j] * tone_equalizer_basis(ev, tone_equalizer_band_centre(j));
    EXPECT_NEAR(gain, 1.0f, 0.01f) << "zone " << ev;
  }
}

// If the bridge limited shadows to 1, the replies for 3 and 1 would be equal. The reply for 1 must
// also match the direct solve exactly.
TEST_F(ToneEqualizerBridge, PassesTheValuesUnclamped) {
  const Weights strong = solve(3.0f, 0.0f);
  const Weights clamped = solve(1.0f, 0.0f);
  ASSERT_TRUE(strong && clamped);
  EXPECT_NE(*strong, *clamped);
  const ToneEqualizerCurve direct = tone_equalizer_curve(1.0f, 0.0f);
  EXPECT_EQ(*clamped, std::vector<float>(direct.weights.begin(), direct.weights.end()));
}

// A NaN in either argument leaves the curve unsolved, and the caller sees no value instead of
// weights.
TEST_F(ToneEqualizerBridge, ANaNGivesTheAbsentReply) {
  EXPECT_EQ(solve(std::nanf(""), 0.0f), std::nullopt);
  EXPECT_EQ(solve(0.2f, std::nanf("")), std::nullopt);
}

}  // namespace
}  // namespace engine
