/*
 * Prepares the recognition model's input from an image and runs the model to get a face embedding.
 * The two steps are separate calls: the tensor builder accepts an image of any size, and the run
 * step refuses whatever is not a 112 × 112 face before the model sees it. The output is cut to the
 * embedding length and handed over without normalising.
 */
#include "face/recognition/face_recognition.h"

#include <optional>

#include <fmt/core.h>

#include "face/recognition/aligned_face.h"
#include "image/pixel_convert.h"

namespace engine {
namespace {

// Why the tensor is not the aligned face's [1, 3, 112, 112], or nothing when it is.
std::optional<EngineError> tensor_refusal(const ModelInputTensor& tensor) {
  // The checks go from general to specific: batch, channels and positive sides, then the exact
  // side, then the value count, which must be 3 × 112 × 112 = 37632. The second message prints
  // width before height, unlike the first.
  const auto& [n, c, h, w] = tensor.shape;
  if (n != 1 || c != 3 || h <= 0 || w <= 0) {
    return EngineError{fmt::format("识别输入形状非法: n={}, c={}, h={}, w={}", n, c, h, w), {}};
  }
  if (h != kAlignedFaceSide || w != kAlignedFaceSide) {
    return EngineError{fmt::format("识别输入须为 {}×{}，当前 {}×{}", kAlignedFaceSide, kAlignedFaceSide, w, h), {}};
  }
  if (tensor.values.size() != size_t{3} * kAlignedFaceSide * kAlignedFaceSide) {
    return EngineError{fmt::format("识别输入数据长度 {} 与形状不符", tensor.values.size()), {}};
  }
  return std::nullopt;
}

}  // namespace

ModelInputTensor recognition_input_tensor(const DecodedImage& image) {
  const DecodedImage source =
      sample_type(image.layout) == SampleType::F32 ? image : convert_layout(image, PixelLayout::RGB32F);
  const std::vector<float>& samples = source.f32();
  const size_t channels = source.channels();
  const size_t plane = size_t{image.width} * image.height;
  // The shape takes the image's own sides, so a wrong size is not noticed here but by the refusal
  // in run_face_recognition.
  ModelInputTensor tensor{{1, 3, image.height, image.width}, std::vector<float>(3 * plane)};
  for (size_t c = 0; c < 3; ++c) {
    // Maps 0 to -1, 0.5 to 0 and 1 to 1. The quality model's scaling differs slightly, so the two
    // tensors are not interchangeable.
    for (size_t i = 0; i < plane; ++i) tensor.values[c * plane + i] = (samples[i * channels + c] - 0.5f) * 2.0f;
  }
  return tensor;
}

std::expected<std::vector<float>, EngineError> run_face_recognition(const SlotModel& model,
                                                                    const ModelInputTensor& tensor) {
  if (auto refusal = tensor_refusal(tensor)) return std::unexpected(std::move(*refusal));
  auto output = run_single_input_model(kFaceRecognitionModelId, *model.slot, tensor);
  if (!output) return std::unexpected(std::move(output.error()));
  if (output->size() < kEmbeddingLength) {
    return std::unexpected(EngineError{fmt::format("识别输出长度异常: 期望至少512，实际{}", output->size()), {}});
  }
  // Shorter outputs have already been refused, so this can only drop surplus values and never pads
  // with zeros.
  output->resize(kEmbeddingLength);
  return std::move(*output);
}

}  // namespace engine
