/*
 * Runs contract models through the matting inference and checks the cut-out, the errors and the
 * warm-up, and tests mask sampling without a model. The fixture's cut_out resets the runtime
 * before each load, so results of different models can be compared within one test. Failures are
 * checked by their text, which carries the code and the model name besides the message.
 */
#include "portrait_matting/matting.h"

#include <gtest/gtest.h>

#include <cmath>

#include "models/registry/loaded_models.h"
#include "portrait_matting/matting_test_support.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using testing::DrawnShape;

class MattingInferenceTest : public testing::ModelRuntimeTest {
 protected:
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed run is
  // recorded and yields an empty image, so the caller goes on to its own checks.
  static Rgba8Image cut_out(std::string_view model, const Rgb8Image& photo) {
    testing::reset_model_runtime();
    testing::load_matting_model(model);
    const auto loaded = get_loaded_model_as<ModelKind::portrait_matting>("portrait_matting");
    EXPECT_TRUE(loaded);
    auto cutout = run_portrait_matting(*loaded, to_decoded_image(copy_rgb8(photo)));
    EXPECT_TRUE(cutout) << cutout.error().text();
    return cutout ? std::move(*cutout) : Rgba8Image{};
  }
};

TEST_F(MattingInferenceTest, FourAndThreeDimensionalOutputsGiveTheSameCutOutOfTheDrawnShape) {
  const DrawnShape shape{120, 60, 160, 200};
  const Rgb8Image photo = testing::shape_photo(400, 300, shape);
  const Rgba8Image four = cut_out("variants/matting_f32.onnx", photo);
  const Rgba8Image three = cut_out("variants/matting_three_dim.onnx", photo);
  // The two outputs differ in rank alone, so the pixels must match byte for byte, without
  // tolerance.
  EXPECT_EQ(four.pixels, three.pixels);
  const Rgba8Image half = cut_out("birefnet_portrait/birefnet_portrait_fp16.onnx", photo);
  ASSERT_EQ(half.width, 400u);
  ASSERT_EQ(half.height, 300u);
  // The shape covers x 120 … 279 and y 60 … 259. The sampled points lie well away from its border,
  // where the resampled mask may take values in between.
  auto alpha = [&](uint32_t x, uint32_t y) { return half.pixels[(size_t{y} * 400 + x) * 4 + 3]; };
  EXPECT_GE(alpha(200, 160), 250);  // inside the shape
  EXPECT_LE(alpha(20, 20), 5);      // the dark field
  EXPECT_LE(alpha(390, 290), 5);
  EXPECT_EQ(half.pixels[(size_t{160} * 400 + 200) * 4], 250) << "the photo's own colour";
}

TEST_F(MattingInferenceTest, ATwoDimensionalOutputIsACodedShapeError) {
  testing::load_matting_model("variants/matting_two_dim.onnx");
  const auto model = get_loaded_model_as<ModelKind::portrait_matting>("portrait_matting");
  const auto failed = run_portrait_matting(*model, to_decoded_image(testing::shape_photo(64, 48, {8, 8, 8, 8})));
  ASSERT_FALSE(failed);
  const std::string text = failed.error().text();
  // The shape reported is the model's output, 1024 × 1024, not the 64 × 48 of the photo.
  EXPECT_NE(text.find("不支持的 mask 输出形状: [1024, 1024]"), std::string::npos) << text;
  EXPECT_NE(text.find("AI_ENGINE_INFERENCE_FAILED"), std::string::npos) << text;
  EXPECT_NE(text.find("model=portrait_matting"), std::string::npos) << text;
}

TEST(MattingMaskSampling, ASameSizedMaskIsTakenAsItIsAndAOnePixelWidePhotoSamplesTheFirstColumn) {
  // The mask takes height before width, the reverse of Rgb8Image: 4 rows of 3 values, matching the
  // 3 × 4 photo below.
  MattingMask mask{{}, 4, 3};
  for (int i = 0; i < 12; ++i) mask.values.push_back(static_cast<float>(i) / 11.0f);
  const Rgba8Image same = cutout_from_mask(Rgb8Image{3, 4, std::vector<uint8_t>(36, 9)}, mask);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(same.pixels[i * 4 + 3], static_cast<uint8_t>(std::round(mask.values[i] * 255))) << i;
  }
  // One column of 7 rows: sy = y × 3 / 6, sx = 0.
  const Rgba8Image narrow = cutout_from_mask(Rgb8Image{1, 7, std::vector<uint8_t>(21, 9)}, mask);
  for (uint32_t y = 0; y < 7; ++y) {
    const float sy = static_cast<float>(y) * 0.5f;
    const auto y0 = static_cast<uint32_t>(sy);
    // The last photo row lands on sy = 3, where y0 + 1 would read past the four mask rows; the
    // clamp repeats row 3 with weight 0.
    const uint32_t y1 = std::min(y0 + 1, 3u);
    // Row y = 3 gives sy = 1.5, halfway between 3/11 and 6/11: 0.409, stored as 104.
    const float value = mask.values[y0 * 3] * (1 - (sy - y0)) + mask.values[y1 * 3] * (sy - y0);
    EXPECT_EQ(narrow.pixels[y * 4 + 3], static_cast<uint8_t>(std::round(value * 255))) << y;
  }
}

TEST_F(MattingInferenceTest, WarmUpNeedsTheModelAndAReadableOutputThenReleasesMemory) {
  // Has to run before any model is loaded in this test, since it expects the error for a missing
  // one.
  EXPECT_EQ(warmup_portrait_matting().error().message, "人像抠图模型未加载");
  testing::load_matting_model("variants/matting_integer.onnx");
  const auto refused = warmup_portrait_matting();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text().find("warmup 输出类型不支持"), std::string::npos) << refused.error().text();
  // Drops the integer model, so that the second warm-up runs on the regular one.
  testing::reset_model_runtime();
  testing::load_matting_model();
  // Opened after loading and before the warm-up, so the lines found below come from the warm-up
  // call.
  testing::LogCapture log;
  ASSERT_TRUE(warmup_portrait_matting());
  EXPECT_TRUE(testing::contains(log, "[PortraitMatting] warmup ONNX: "));
  EXPECT_TRUE(testing::contains(log, "已释放缓存内存"));
}

}  // namespace
}  // namespace engine
