// The face quality score: its output rules, its input size and tensor, through generated contract models.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include <fmt/core.h>

#include "face/face_analysis_fixtures.h"
#include "face/quality/face_quality.h"

namespace engine::testing {
namespace {

struct ScoreCase {
  const char* name;
  std::vector<float> output;
  float expected;
};

TEST(FaceQualityScoreTest, ReadsOneValueOrTheExpectedBinOfTen) {
  const ScoreCase cases[] = {
      {"single value", {0.37f}, 0.37f},
      {"single negative value", {-2.5f}, -2.5f},
      {"all in the tenth bin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1.0f},
      {"all in the first bin", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.1f},
      {"uniform", std::vector<float>(10, 0.1f), 0.55f},
      {"half in bins 3 and 8", {0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0}, 0.55f},
  };
  for (const ScoreCase& c : cases) {
    const auto score = face_quality_score(c.output);
    ASSERT_TRUE(score) << c.name << ": " << score.error();
    EXPECT_NEAR(*score, c.expected, 1e-6f) << c.name;
  }
}

TEST(FaceQualityScoreTest, RefusesEveryOtherLength) {
  for (size_t length : {0u, 2u, 9u, 11u, 512u}) {
    const auto score = face_quality_score(std::vector<float>(length, 0.1f));
    ASSERT_FALSE(score) << length;
    EXPECT_EQ(score.error(), "质量评估输出长度异常: " + std::to_string(length));
  }
}

// A uniform face of RGB floats (an alpha channel when `alpha` is given).
DecodedImage uniform_face(uint32_t width, uint32_t height, std::array<float, 3> rgb, std::optional<float> alpha = {}) {
  const PixelLayout layout = alpha ? PixelLayout::RGBA32F : PixelLayout::RGB32F;
  const size_t channels = channel_count(layout);
  DecodedImage face{width, height, layout, std::vector<float>(size_t{width} * height * channels)};
  for (size_t p = 0; p < size_t{width} * height; ++p) {
    for (size_t c = 0; c < 3; ++c) face.f32()[p * channels + c] = rgb[c];
    if (alpha) face.f32()[p * channels + 3] = *alpha;
  }
  return face;
}

// The tensor value of a channel value v: (v × 255 − 127.5) / 128.
float tensor_value(float v) { return (v * 255.0f - 127.5f) / 128.0f; }

float mean_tensor_value(std::array<float, 3> rgb) {
  return (tensor_value(rgb[0]) + tensor_value(rgb[1]) + tensor_value(rgb[2])) / 3.0f;
}

class FaceQualityRunTest : public ModelRuntimeTest {};

TEST_F(FaceQualityRunTest, RefusesFacesOtherThan112Square) {
  const auto model = load_contract_model<ModelKind::face_quality>("face_quality", "face_quality_score.onnx");
  ASSERT_TRUE(model);
  const std::pair<uint32_t, uint32_t> sizes[] = {{112, 113}, {113, 112}, {111, 111}, {0, 0}};
  for (const auto& [w, h] : sizes) {
    const auto score = run_face_quality(*model, uniform_face(w, h, {0.5f, 0.5f, 0.5f}));
    ASSERT_FALSE(score) << w << "x" << h;
    EXPECT_EQ(score.error().message, fmt::format("输入图片尺寸错误: 需要 112x112, 实际 {}x{}", w, h));
  }
}

TEST_F(FaceQualityRunTest, SingleValueModelScoresTheTensorItWasGiven) {
  const auto model = load_contract_model<ModelKind::face_quality>("face_quality", "face_quality_score.onnx");
  ASSERT_TRUE(model);
  // The model answers the mean of its input, so the score shows the normalisation of each channel.
  const std::array<float, 3> colours[] = {{1.0f, 1.0f, 0.5f}, {0.0f, 0.2f, 0.9f}, {0.5f, 0.5f, 0.5f}};
  for (const auto& rgb : colours) {
    const auto score = run_face_quality(*model, uniform_face(112, 112, rgb));
    ASSERT_TRUE(score) << score.error().text();
    EXPECT_NEAR(*score, mean_tensor_value(rgb), 1e-5f);
  }
  EXPECT_NEAR(mean_tensor_value({1.0f, 1.0f, 0.5f}), (127.5f + 127.5f + 0.0f) / 128.0f / 3.0f, 1e-6f);
}

TEST_F(FaceQualityRunTest, TakesTheAlignedFaceWithAlphaAndOtherLayouts) {
  const auto model = load_contract_model<ModelKind::face_quality>("face_quality", "face_quality_score.onnx");
  ASSERT_TRUE(model);
  // The aligned face's alpha plays no part, even where it is 0.
  const auto with_alpha = run_face_quality(*model, uniform_face(112, 112, {1.0f, 0.0f, 0.0f}, 0.0f));
  ASSERT_TRUE(with_alpha) << with_alpha.error().text();
  EXPECT_NEAR(*with_alpha, mean_tensor_value({1.0f, 0.0f, 0.0f}), 1e-5f);
  // 8-bit pixels are read as byte / 255.
  DecodedImage bytes{112, 112, PixelLayout::RGB8, std::vector<uint8_t>(112 * 112 * 3, 51)};
  const auto from_bytes = run_face_quality(*model, bytes);
  ASSERT_TRUE(from_bytes) << from_bytes.error().text();
  EXPECT_NEAR(*from_bytes, tensor_value(0.2f), 1e-5f);
}

// The bins model's answer for a face whose tensor mean is m: softmax over k of 2 k m, expected bin / 10.
float expected_bin_score(float m) {
  std::vector<double> weights(10);
  double sum = 0;
  for (size_t k = 0; k < 10; ++k) sum += weights[k] = std::exp(2.0 * static_cast<double>(k) * m);
  double score = 0;
  for (size_t k = 0; k < 10; ++k) score += static_cast<double>(k + 1) * weights[k] / sum;
  return static_cast<float>(score / 10);
}

TEST_F(FaceQualityRunTest, TenBinModelScoresTheExpectedBin) {
  const auto model = load_contract_model<ModelKind::face_quality>("face_quality", "face_quality_bins.onnx");
  ASSERT_TRUE(model);
  const std::array<float, 3> colours[] = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.6f, 0.5f}};
  for (const auto& rgb : colours) {
    const auto score = run_face_quality(*model, uniform_face(112, 112, rgb));
    ASSERT_TRUE(score) << score.error().text();
    EXPECT_NEAR(*score, expected_bin_score(mean_tensor_value(rgb)), 1e-5f);
    EXPECT_GE(*score, 0.1f - 1e-6f);
    EXPECT_LE(*score, 1.0f + 1e-6f);
  }
  // A bright face leans to the top bin, a dark one to the bottom bin.
  EXPECT_GT(expected_bin_score(mean_tensor_value({1, 1, 1})), 0.95f);
  EXPECT_LT(expected_bin_score(mean_tensor_value({0, 0, 0})), 0.15f);
}

TEST_F(FaceQualityRunTest, ModelWithTwoOutputValuesFailsWithTheLengthMessage) {
  const auto model = load_contract_model<ModelKind::face_quality>("face_quality", "face_quality_2.onnx");
  ASSERT_TRUE(model);
  const auto score = run_face_quality(*model, uniform_face(112, 112, {0.5f, 0.5f, 0.5f}));
  ASSERT_FALSE(score);
  EXPECT_EQ(score.error().text(), "质量评估输出长度异常: 2");
}

}  // namespace
}  // namespace engine::testing
