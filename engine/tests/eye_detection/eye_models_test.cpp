// The eye-state classifier: its own resize, its input tensor, the softmax, and runs of the contract model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "eye_detection/eye_test_support.h"
#include "face/eyes/eye_classifier.h"
#include "image/rounded_sample.h"

namespace engine::testing {
namespace {

// What the test classifier answers for a uniform crop of green value v: softmax of (−4g, 4g).
float expected_closed(uint8_t green) {
  // Green is normalised first, then e^(−4g) / (e^(−4g) + e^(4g)) is reduced to 1 / (1 + e^(8g)).
  // Green 106 gives g ≈ −0.180 and closed ≈ 0.808; green 128 gives g ≈ 0.205 and closed ≈ 0.162.
  const float g = (static_cast<float>(green) / 255.0f - 0.456f) / 0.224f;
  return 1.0f / (1.0f + std::exp(8.0f * g));
}

TEST(EyeClassifierResize, KeepsA224CropAsItIs) {
  Rgb8Image crop{224, 224, std::vector<uint8_t>(224 * 224 * 3)};
  // The pattern repeats every 251 samples, which does not divide a row's 672, so a shift by one
  // pixel or one row would change the result.
  for (size_t i = 0; i < crop.pixels.size(); ++i) crop.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
  EXPECT_EQ(resize_for_eye_classifier(crop).pixels, crop.pixels);
}

TEST(EyeClassifierResize, InterpolatesBetweenHalfPixelCentres) {
  // Two columns, 0 and 255 in red: column d samples (d + 0.5) × 2/224 − 0.5.
  const Rgb8Image two{2, 1, {0, 10, 20, 255, 10, 20}};
  const Rgb8Image out = resize_for_eye_classifier(two);
  ASSERT_EQ(out.width, 224u);
  ASSERT_EQ(out.height, 224u);
  // Column 111 samples 111.5 / 112 − 0.5 = 0.4955, and × 255 that is 126.4, so 126; column 112
  // gives 128.6, so 129. Column 55 falls just left of the first centre and 168 just right of the
  // last, where the edge value is held.
  const std::pair<uint32_t, uint8_t> columns[] = {{0, 0}, {55, 0}, {111, 126}, {112, 129}, {168, 255}, {223, 255}};
  for (const auto& [x, red] : columns) {
    // The source has a single row, so both vertical taps land on it and the first and last output
    // rows must agree.
    for (uint32_t y : {0u, 223u}) {
      EXPECT_EQ(out.pixels[(size_t{y} * 224 + x) * 3], red) << x;
      EXPECT_EQ(out.pixels[(size_t{y} * 224 + x) * 3 + 1], 10);
    }
  }
}

// Bilinear between half-pixel centres, clamped at the edges, written out per output sample.
std::vector<uint8_t> plain_bilinear_224(const Rgb8Image& image) {
  std::vector<uint8_t> out(224 * 224 * 3);
  // Returns the two source indexes and the weight of the second. The weight comes from the
  // unclamped position; beyond an edge both indexes name the same pixel, so the weight no longer
  // matters there.
  const auto tap = [](uint32_t d, uint32_t length) {
    const float position = (static_cast<float>(d) + 0.5f) * (static_cast<float>(length) / 224.0f) - 0.5f;
    const float floor = std::floor(position);
    const int64_t last = int64_t{length} - 1;
    const auto i0 = static_cast<int64_t>(floor);
    return std::tuple{static_cast<uint32_t>(std::clamp<int64_t>(i0, 0, last)),
                      static_cast<uint32_t>(std::clamp<int64_t>(i0 + 1, 0, last)), position - floor};
  };
  const auto at = [&](uint32_t x, uint32_t y, uint32_t c) {
    return static_cast<float>(image.pixels[(size_t{y} * image.width + x) * 3 + c]);
  };
  for (uint32_t y = 0; y < 224; ++y) {
    const auto [y0, y1, wy] = tap(y, image.height);
    for (uint32_t x = 0; x < 224; ++x) {
      const auto [x0, x1, wx] = tap(x, image.width);
      for (uint32_t c = 0; c < 3; ++c) {
        const float top = at(x0, y0, c) * (1 - wx) + at(x1, y0, c) * wx;
        const float bottom = at(x0, y1, c) * (1 - wx) + at(x1, y1, c) * wx;
        // Rounding happens once, after both directions are blended. Rounding the horizontal pass
        // on its own could shift a sample by one, and the comparison with the real resize is
        // exact.
        out[(size_t{y} * 224 + x) * 3 + c] = rounded_byte(top * (1 - wy) + bottom * wy);
      }
    }
  }
  return out;
}

TEST(EyeClassifierResize, GivesThePlainBilinearSamplesOfNoisyCrops) {
  // Enlarged, reduced, and each side on its own; odd sizes, so that taps fall between pixels unevenly.
  const std::pair<uint32_t, uint32_t> sizes[] = {{37, 53}, {301, 257}, {224, 97}, {500, 224}, {1, 1}};
  uint32_t state = 12345;
  for (const auto& [width, height] : sizes) {
    Rgb8Image crop{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    for (uint8_t& sample : crop.pixels) {
      // Unsigned arithmetic wraps at 32 bits, so the fixed seed gives the same noise on every run.
      // The top byte is used because the low bits of such a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      sample = static_cast<uint8_t>(state >> 24);
    }
    EXPECT_EQ(resize_for_eye_classifier(crop).pixels, plain_bilinear_224(crop)) << width << "x" << height;
  }
}

// Two pixels, one above the other, become R R G G B B: all of one channel precedes the next. Each
// value is (v / 255 − mean) / deviation with that channel's own constants; the last one uses 51 /
// 255 = 0.2.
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
  // The 9.0 must be left out: in a softmax over all three values it would push the first two close
  // to zero.
  const auto even = eye_probabilities_from_output(std::vector<float>{0.0f, 0.0f, 9.0f});
  ASSERT_TRUE(even);
  EXPECT_FLOAT_EQ(even->closed, 0.5f);
  EXPECT_FLOAT_EQ(even->open, 0.5f);
  const auto closed = eye_probabilities_from_output(std::vector<float>{2.0f, 0.0f});
  ASSERT_TRUE(closed);
  EXPECT_NEAR(closed->closed, 0.880797f, 1e-6);
  EXPECT_NEAR(closed->open, 0.119203f, 1e-6);
  // e^1000 overflows a float, and a softmax that divides the raw exponentials would return NaN
  // here instead of exactly 1 and 0.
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
  // The four greens cover clearly closed (0), leaning closed (106), leaning open (128) and clearly
  // open (255). Red and blue stay fixed because the expected answer depends on green alone.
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
  // This model is loaded under the usual name but returns one value, so the run itself works and
  // the failure comes from reading its output.
  load_eye_model("eye_classifier", "eye_classifier_one_value.onnx");
  SessionSlotCell& slot = *model("eye_classifier").slot;
  // A zero side is refused with the size as width x height, rather than reaching the resize with
  // no pixels to sample.
  const auto empty = run_eye_classifier(slot, Rgb8Image{0, 5, {}});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(), "输入图像尺寸无效: 0x5");
  const auto short_output = run_eye_classifier(slot, patched_photo(224, 224, kYellow, {}));
  ASSERT_FALSE(short_output);
  EXPECT_EQ(short_output.error().text(), "模型输出格式错误: len=1");
  // For the same short output this function gives an empty result, where run_eye_classifier
  // reports an error text.
  EXPECT_FALSE(classify_eye_crop(slot, patched_photo(224, 224, kYellow, {})));
}

}  // namespace
}  // namespace engine::testing
