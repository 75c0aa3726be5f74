// Gray-layer prediction: the box downscale and model input, and whole predictions on the contract
// generator (tanh of its input).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/skin_adjustment/abpn_prediction.h"

namespace engine::testing {
namespace {

// Sets each byte to the same value, so block means of the region equal that value too.
Rgb8Image abpn_uniform_region(uint32_t width, uint32_t height, uint8_t value) {
  return {width, height, std::vector<uint8_t>(std::size_t{width} * height * 3, value)};
}

TEST(AbpnPrediction, BoxDownscaleTruncatesBlockMeans) {
  Rgb8Image region{4, 2, std::vector<uint8_t>(24, 0)};
  const std::array<uint8_t, 8> reds{10, 11, 200, 201, 20, 21, 100, 0};
  for (std::size_t p = 0; p < 8; ++p) region.pixels[p * 3] = reds[p];
  const Rgb8Image out = abpn_box_downscale(region, AbpnDownscale{2, 2, 2, 1});
  ASSERT_EQ(out.pixels.size(), 6u);
  // The sum 62 / 4 is 15.5, so 15 shows truncation where rounding would give 16. The second block,
  // 501 / 4 = 125.25, gives 125 either way.
  EXPECT_EQ(out.pixels[0], (10 + 11 + 20 + 21) / 4);
  EXPECT_EQ(out.pixels[3], (200 + 201 + 100 + 0) / 4);
}

TEST(AbpnPrediction, ModelInputIsPlanarInMinusOneToOne) {
  Rgb8Image square{2, 1, {0, 255, 51, 102, 153, 204}};
  const std::vector<float> input = abpn_model_input(square);
  // Both reds come first, then the greens, then the blues. Each value is (v / 255 − 0.5) × 2, so
  // blue 51 gives (0.2 − 0.5) × 2 = −0.6.
  const std::vector<float> expected{-1.0f, -0.2f, 1.0f, 0.2f, -0.6f, 0.6f};
  ASSERT_EQ(input.size(), expected.size());
  for (std::size_t i = 0; i < input.size(); ++i) EXPECT_NEAR(input[i], expected[i], 1e-6f) << i;
}

class AbpnPredictionModelTest : public ModelRuntimeTest {
 protected:
  SessionSlot load_generator() {
    const auto loaded = load_model_by_id("portrait_generator", test_model("apbn/generator.onnx"), "");
    // ASSERT macros need a void function, so a failed load throws here and GoogleTest fails the
    // test.
    if (!loaded) throw std::runtime_error(loaded.error().text());
    return get_loaded_model_as<ModelKind::generic>("portrait_generator");
  }
};

TEST_F(AbpnPredictionModelTest, LayerComesBackAtTheRegionsOwnSize) {
  const SessionSlot slot = load_generator();
  ASSERT_TRUE(slot);
  struct Case {
    uint32_t width, height;
  };
  // 2100 is long enough for a downscale factor of 2, while 300 × 200 keeps factor 1.
  for (const Case& c : {Case{300, 200}, Case{2100, 40}}) {
    SCOPED_TRACE(c.width);
    const auto layer = abpn_predict_layer(*slot, abpn_uniform_region(c.width, c.height, 191));
    ASSERT_TRUE(layer.has_value()) << layer.error().text();
    EXPECT_EQ(layer->shape, (std::array<int64_t, 4>{1, 3, c.height, c.width}));
    // Averaging and resampling leave a uniform region alone, so one number holds for the whole
    // layer: tanh(0.498) ≈ 0.461.
    const float expected = std::tanh((191.0f / 255.0f - 0.5f) * 2.0f);
    // 997 shares no factor with either width, so the samples drift across the columns of all three
    // planes.
    for (std::size_t i = 0; i < layer->values.size(); i += 997) ASSERT_NEAR(layer->values[i], expected, 1e-5f);
  }
}

}  // namespace
}  // namespace engine::testing
