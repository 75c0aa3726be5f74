// The single-input runner and the float resampling of model inputs, with the generated detector.
#include <gtest/gtest.h>

#include <cmath>

#include "face/alignment/resize_for_model_input.h"
#include "image/rgb8_to_rgba_f32.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "models/session_runner.h"

namespace engine::testing {
namespace {

// Loads the generated detector into the loaded-model table and hands its session slot to the
// tests. A load failure is thrown, so the test ends with the loader's text instead of going on to
// dereference an entry that was not loaded.
class SessionRunnerTest : public ModelRuntimeTest {
 protected:
  SessionSlot load_detector() {
    const auto loaded = load_model_by_id("face_detection", test_model("face_detection.onnx"), "");
    if (!loaded) throw std::runtime_error(loaded.error().text());
    // The slot is looked up by id only after the load has succeeded, with the same id that was
    // loaded.
    return get_loaded_model_as<ModelKind::face_detection>("face_detection")->slot;
  }
};

TEST_F(SessionRunnerTest, ReturnsTheFirstOutputFlat) {
  const SessionSlot slot = load_detector();
  // The tensor is planar, so an index of y * 640 + x stays in the first (red) plane, while green
  // and blue keep -1. Cell (10, 20) at stride 8 starts at x = 80, y = 160.
  ModelInputTensor input{{1, 3, 640, 640}, std::vector<float>(3 * 640 * 640, -1.0f)};
  // Bright red on the stride-8 cell (10, 20): rows 3220 and 3221 of the first output.
  for (int y = 160; y < 168; ++y) std::fill_n(input.values.begin() + y * 640 + 80, 8, 1.0f);
  const auto output = run_session_single_input(*slot, input);
  ASSERT_TRUE(output) << output.error();
  // Stride 8 gives an 80 × 80 grid with two rows a cell: 80 * 80 * 2 = 12800. Cell (10, 20) is
  // number 20 * 80 + 10 = 1610, so its rows start at 3220.
  ASSERT_EQ(output->size(), 12800u);
  EXPECT_FLOAT_EQ((*output)[3220], 1.0f);
  EXPECT_FLOAT_EQ((*output)[3221], 0.5f);
  EXPECT_FLOAT_EQ((*output)[3222], 0.0f);
  EXPECT_EQ(input.values[160 * 640 + 80], 1.0f);  // the caller's tensor is untouched
}

TEST_F(SessionRunnerTest, RuntimeErrorsComeBackRawOrCoded) {
  const SessionSlot slot = load_detector();
  // Values and shape agree with each other (3 * 32 * 32), so the failure comes from the model run,
  // which takes 640 × 640.
  const ModelInputTensor wrong{{1, 3, 32, 32}, std::vector<float>(3 * 32 * 32, 0.0f)};
  const auto raw = run_session_single_input(*slot, wrong);
  ASSERT_FALSE(raw);
  // The low-level runner returns the runtime's text without an error code. The wrapper adds the
  // code and the model id, and must still contain that raw text.
  EXPECT_EQ(raw.error().find("AI_ENGINE_INFERENCE_FAILED"), std::string::npos);
  EXPECT_FALSE(raw.error().empty());
  const auto coded = run_single_input_model("face_detection", *slot, wrong);
  ASSERT_FALSE(coded);
  const std::string text = coded.error().text();
  EXPECT_NE(text.find("AI_ENGINE_INFERENCE_FAILED"), std::string::npos) << text;
  EXPECT_NE(text.find("model=face_detection"), std::string::npos) << text;
  EXPECT_NE(text.find(raw.error()), std::string::npos) << text;
}

Rgb8Image gradient(uint32_t w, uint32_t h) {
  Rgb8Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
  // 37 shares no factor with 256, so the bytes run through 256 different values before repeating,
  // and neighbouring samples differ strongly: 0, 37, 74, 111.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t((i * 37) % 256);
  return image;
}

TEST(ResizeForModelInput, SameSizeIsByteOver255WithOpaqueAlpha) {
  const Rgb8Image image{2, 1, {255, 0, 51, 1, 2, 3}};
  const DecodedImage out = resize_for_model_input(image, 2, 1, ResampleFilter::CatmullRom);
  ASSERT_EQ(out.layout, PixelLayout::RGBA32F);
  EXPECT_EQ(out.f32(), (std::vector<float>{1.0f, 0.0f, 51 / 255.0f, 1.0f, 1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1.0f}));
}

TEST(ResizeForModelInput, MatchesResamplingTheFloatImage) {
  const Rgb8Image image = gradient(37, 23);
  for (auto filter : {ResampleFilter::Triangle, ResampleFilter::CatmullRom, ResampleFilter::Lanczos3}) {
    // From 37 × 23 the first target shrinks and the second enlarges, so both directions are
    // checked with the three filters.
    for (auto [w, h] : {std::pair{12u, 9u}, std::pair{80u, 50u}}) {
      const DecodedImage direct = resize_for_model_input(image, w, h, filter);
      const DecodedImage via_float = resize_image(convert_rgb8_image(image), w, h, filter);
      ASSERT_EQ(direct.f32().size(), via_float.f32().size());
      for (size_t i = 0; i < direct.f32().size(); ++i) {
        // The tolerance is far below one byte step (1 / 255 ≈ 0.0039), so an intermediate rounding
        // to bytes would fail here.
        ASSERT_NEAR(direct.f32()[i], via_float.f32()[i], 1e-5f) << i;
      }
    }
  }
}

}  // namespace
}  // namespace engine::testing
