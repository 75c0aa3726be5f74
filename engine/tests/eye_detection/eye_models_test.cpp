// The eye-state classifier: its own resize, its input tensor, the softmax, and runs of the contract model.
#include <gtest/gtest.h>

#include <cmath>

#include "eye_detection/eye_test_support.h"
#include "face/eyes/eye_classifier.h"

namespace engine::testing {
namespace {

// What the test classifier answers for a uniform crop of green value v: softmax of (−4g, 4g).
float expected_closed(uint8_t green) {
  const float g = (static_cast<float>(green) / 255.0f - 0.456f) / 0.224f;
  return 1.0f / (1.0f + std::exp(8.0f * g));
}

TEST(EyeClassifierResize, KeepsA224CropAsItIs) {
  Rgb8Image crop{224, 224, std::vector<uint8_t>(224 * 224 * 3)};
  for (size_t i = 0; i < crop.pixels.size(); ++i) crop.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
  EXPECT_EQ(resize_for_eye_classifier(crop).pixels, crop.pixels);
}

TEST(EyeClassifierResize, InterpolatesBetweenHalfPixelCentres) {
  // Two columns, 0 and 255 in red: column d samples (d + 0.5) × 2/224 − 0.5.
  const Rgb8Image two{2, 1, {0, 10, 20, 255, 10, 20}};
  const Rgb8Image out = resize_for_eye_classifier(two);
  ASSERT_EQ(out.width, 224u);
  ASSERT_EQ(out.height, 224u);
  const std::pair<uint32_t, uint8_t> columns[] = {{0, 0}, {55, 0}, {111, 126}, {112, 129}, {168, 255}, {223, 255}};
  for (const auto& [x, red] : columns) {
    for (uint32_t y : {0u, 223u}) {
      EXPECT_EQ(out.pixels[(size_t{y} * 224 + x) * 3], red) << x;
      EXPECT_EQ(out.pixels[(size_t{y} * 224 + x) * 3 + 1], 10);
    }
  }
}

TEST(EyeClassifierTensor, IsPlanarAndImageNetNormalised) {
  const Rgb8Image one{1, 2, {255, 0, 128, 0, 255, 51}};
  const std::vector<float> tensor = eye_classifier_tensor(one);
  ASSERT_EQ(tensor.size(), 6u);
  const float expected[] = {(1 - 0.485f) / 0.229f, (0 - 0.485f) / 0.229f,
                            (0 - 0.456f) / 0.224f, (1 - 0.456f) / 0.224f,
                            (128 / 255.0f - 0.406f) / 0.225f, (0.2f - 0.406f) / 0.225f};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(tensor[i], expected[i], 1e-5) << i;
}

TEST(EyeProbabilities, AreTheSoftmaxOfTheFirstTwoValues) {
  const auto even = eye_probabilities_from_output(std::vector<float>{0.0f, 0.0f, 9.0f});
  ASSERT_TRUE(even);
  EXPECT_FLOAT_EQ(even->closed, 0.5f);
  EXPECT_FLOAT_EQ(even->open, 0.5f);
  const auto closed = eye_probabilities_from_output(std::vector<float>{2.0f, 0.0f});
  ASSERT_TRUE(closed);
  EXPECT_NEAR(closed->closed, 0.880797f, 1e-6);
  EXPECT_NEAR(closed->open, 0.119203f, 1e-6);
  const auto huge = eye_probabilities_from_output(std::vector<float>{0.0f, 1000.0f});
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->open, 1.0f);
  EXPECT_EQ(huge->closed, 0.0f);
  const auto short_output = eye_probabilities_from_output(std::vector<float>{1.0f});
  ASSERT_FALSE(short_output);
  EXPECT_EQ(short_output.error().text(), "模型输出格式错误: len=1");
}

class EyeClassifierRun : public EyeModelTest {};

TEST_F(EyeClassifierRun, JudgesTheCropByItsGreenShare) {
  load_eye_model("eye_classifier", "eye_classifier.onnx");
  SessionSlotCell& slot = *model("eye_classifier").slot;
  for (uint8_t green : {uint8_t{0}, uint8_t{106}, uint8_t{128}, uint8_t{255}}) {
    // 224 × 224 goes in unchanged; 40 × 40 is resampled to the same uniform crop.
    for (uint32_t side : {224u, 40u}) {
      const auto probabilities = run_eye_classifier(slot, patched_photo(side, side, {90, green, 30}, {}));
      ASSERT_TRUE(probabilities) << probabilities.error().text();
      EXPECT_NEAR(probabilities->closed, expected_closed(green), 1e-4) << int{green};
      EXPECT_NEAR(probabilities->open + probabilities->closed, 1.0f, 1e-6);
    }
  }
}

TEST_F(EyeClassifierRun, ReportsBadInputAndShortOutput) {
  load_eye_model("eye_classifier", "eye_classifier_one_value.onnx");
  SessionSlotCell& slot = *model("eye_classifier").slot;
  const auto empty = run_eye_classifier(slot, Rgb8Image{0, 5, {}});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(), "输入图像尺寸无效: 0x5");
  const auto short_output = run_eye_classifier(slot, patched_photo(224, 224, kYellow, {}));
  ASSERT_FALSE(short_output);
  EXPECT_EQ(short_output.error().text(), "模型输出格式错误: len=1");
  EXPECT_FALSE(classify_eye_crop(slot, patched_photo(224, 224, kYellow, {})));
}

}  // namespace
}  // namespace engine::testing
