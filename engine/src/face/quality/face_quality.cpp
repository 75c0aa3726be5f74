/*
 * Turns a 112 × 112 face into a planar tensor, runs the quality model on it and reduces the output
 * to one score. The size check has to come before the tensor is built, since the builder loops
 * over a fixed 112 × 112 plane whatever the image's own size. Model errors pass through unchanged,
 * while an unexpected output length becomes an error that carries only text.
 */
#include "face/quality/face_quality.h"

#include <fmt/core.h>

#include "image/pixel_convert.h"
#include "models/session_runner.h"

namespace engine {
namespace {

constexpr size_t kBinCount = 10;
constexpr size_t kFaceQualityPlane = size_t{kFaceQualitySide} * kFaceQualitySide;

std::vector<float> quality_tensor(const DecodedImage& face) {
  // A 112 × 112 copy costs nothing next to the model run.
  const DecodedImage source =
      sample_type(face.layout) == SampleType::F32 ? face : convert_layout(face, PixelLayout::RGB32F);
  const std::vector<float>& samples = source.f32();
  const size_t channels = source.channels();
  std::vector<float> tensor(3 * kFaceQualityPlane);
  for (size_t c = 0; c < 3; ++c) {
    for (size_t i = 0; i < kFaceQualityPlane; ++i) {
      // 0.0078125 is 1 / 128, so a sample of 0 becomes about -0.996 and 1 becomes about 0.996. The
      // channel count is the stride, which lets RGB and RGBA share this loop.
      tensor[c * kFaceQualityPlane + i] = (samples[i * channels + c] * 255.0f - 127.5f) * 0.0078125f;
    }
  }
  return tensor;
}

}  // namespace

std::expected<float, std::string> face_quality_score(std::span<const float> output) {
  if (output.size() == 1) return output[0];
  if (output.size() == kBinCount) {
    float expected_bin = 0.0f;
    // Bin k weighs k + 1: an output with all its mass at index 6 gives 7 / 10 = 0.7. The values
    // are not renormalised, so the score stays within 0.1..1 only if they sum to 1.
    for (size_t k = 0; k < kBinCount; ++k) expected_bin += static_cast<float>(k + 1) * output[k];
    return expected_bin / 10.0f;
  }
  return std::unexpected(fmt::format("质量评估输出长度异常: {}", output.size()));
}

std::expected<float, EngineError> run_face_quality(const SlotModel& model, const DecodedImage& face) {
  if (face.width != kFaceQualitySide || face.height != kFaceQualitySide) {
    return std::unexpected(
        EngineError{fmt::format("输入图片尺寸错误: 需要 112x112, 实际 {}x{}", face.width, face.height), {}});
  }
  const ModelInputTensor input{{1, 3, kFaceQualitySide, kFaceQualitySide}, quality_tensor(face)};
  const auto output = run_single_input_model(kFaceQualityModelId, *model.slot, input);
  if (!output) return std::unexpected(output.error());
  auto score = face_quality_score(*output);
  if (!score) return std::unexpected(EngineError{std::move(score.error()), {}});
  return *score;
}

}  // namespace engine
