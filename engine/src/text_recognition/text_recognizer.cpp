/*
 * Reads text lines from image crops with one ONNX Runtime session. from_session takes the
 * character list from the model's metadata and refuses a model whose class count does not fit it,
 * since the decoder relies on the two agreeing. recognize then sizes each crop, runs it through
 * class_probabilities and hands the flat probabilities and step count to the greedy CTC decoder.
 */
#include "text_recognition/text_recognizer.h"

#include <array>

#include <fmt/format.h>
#include <onnxruntime_cxx_api.h>

#include "text_recognition/ocr_tensors.h"

namespace engine {
namespace {

constexpr const char* kCharacterKey = "character";

std::expected<std::string, std::string> character_listing(Ort::Session& session) {
  try {
    Ort::AllocatorWithDefaultOptions allocator;
    // The lookup yields null when the model has no such key. The text belongs to the returned
    // smart pointer, so it is copied into a string before that pointer goes out of scope.
    const auto value = session.GetModelMetadata().LookupCustomMetadataMapAllocated(kCharacterKey, allocator);
    if (!value) return std::unexpected("OCR 识别模型缺少字符表 (character)");
    return std::string(value.get());
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<size_t, std::string> declared_class_count(Ort::Session& session) {
  try {
    const auto shape = session.GetOutputTypeInfo(0).GetTensorTypeAndShapeInfo().GetShape();
    // ONNX Runtime reports a dimension the model leaves open as -1, so the test on shape[2]
    // refuses an undeclared class count as well as a single class.
    if (shape.size() != 3 || shape[2] <= 1) {
      return std::unexpected(fmt::format("OCR 识别模型输出形状异常: {} 维", shape.size()));
    }
    return static_cast<size_t>(shape[2]);
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace

std::expected<TextRecognizer, std::string> TextRecognizer::from_session(ModelSession session) {
  auto listing = character_listing(session.ort());
  if (!listing) return std::unexpected(std::move(listing.error()));
  const auto classes = declared_class_count(session.ort());
  if (!classes) return std::unexpected(classes.error());
  CtcAlphabet alphabet = CtcAlphabet::from_listing(*listing, *classes);
  if (alphabet.class_count() != *classes) {
    return std::unexpected(
        fmt::format("OCR 字符表与模型不符: {} 个字符，模型 {} 类", alphabet.class_count() - 1, *classes));
  }
  return TextRecognizer(std::move(session), std::move(alphabet));
}

std::expected<std::vector<float>, std::string> TextRecognizer::class_probabilities(const std::vector<float>& input,
                                                                                   uint32_t width, size_t& steps) {
  const std::array<int64_t, 4> shape{1, 3, kRecognizerHeight, width};
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  // The tensor borrows the caller's buffer without copying it, so input must stay alive through
  // the run; the const_cast is there because CreateTensor takes a non-const pointer.
  std::array<Ort::Value, 1> inputs{Ort::Value::CreateTensor<float>(
      memory, const_cast<float*>(input.data()), input.size(), shape.data(), shape.size())};
  auto outputs = session_.run(inputs);
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  if (outputs->empty() || !outputs->front().IsTensor()) return std::unexpected("OCR 识别输出为空");
  const auto info = outputs->front().GetTensorTypeAndShapeInfo();
  const auto out_shape = info.GetShape();
  if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT || out_shape.size() != 3 || out_shape[0] != 1 ||
      out_shape[2] != static_cast<int64_t>(alphabet_.class_count())) {
    return std::unexpected(fmt::format("OCR 识别输出形状异常: {} 维", out_shape.size()));
  }
  steps = static_cast<size_t>(out_shape[1]);
  const float* data = outputs->front().GetTensorData<float>();
  // Copied because the output tensors are released on return. The batch is 1, so the vector holds
  // steps × classes values.
  return std::vector<float>(data, data + info.GetElementCount());
}

std::expected<std::vector<OcrTextLine>, std::string> TextRecognizer::recognize(std::span<const OcrImage> crops) {
  std::vector<OcrTextLine> lines;
  lines.reserve(crops.size());
  for (const OcrImage& crop : crops) {
    const uint32_t width = recognizer_input_width(crop);
    size_t steps = 0;
    const auto probabilities = class_probabilities(recognizer_input(crop, width), width, steps);
    // One failing crop ends the call, and the lines already read are dropped.
    if (!probabilities) return std::unexpected(probabilities.error());
    lines.push_back(ctc_greedy_decode(*probabilities, steps, alphabet_));
  }
  return lines;
}

}  // namespace engine
