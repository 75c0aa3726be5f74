/*
 * Runs the detection network on one image and turns its output into text boxes. The image is
 * resized and normalised into a tensor, the session yields one probability per pixel of that
 * resized image, and the post-processing derives the boxes from this map. One OcrScaleParam goes
 * through all three steps, so tensor, expected output size and boxes agree. A failed run or an
 * unexpected output comes back as an error text.
 */
#include "text_recognition/text_detector.h"

#include <array>

#include <fmt/format.h>
#include <onnxruntime_cxx_api.h>

#include "text_recognition/db_postprocess.h"
#include "text_recognition/ocr_tensors.h"

namespace engine {

std::expected<std::vector<float>, std::string> TextDetector::probability_map(const std::vector<float>& input,
                                                                             const OcrScaleParam& scale) {
  if (!session_) return std::unexpected("OCR 检测网络未初始化");
  const std::array<int64_t, 4> shape{1, 3, scale.dst_height, scale.dst_width};
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  // The tensor borrows `input` instead of copying it, so the vector has to outlive the run.
  std::array<Ort::Value, 1> inputs{Ort::Value::CreateTensor<float>(
      memory, const_cast<float*>(input.data()), input.size(), shape.data(), shape.size())};
  auto outputs = session_->run(inputs);
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  if (outputs->empty() || !outputs->front().IsTensor()) return std::unexpected("OCR 检测输出为空");
  const Ort::Value& map = outputs->front();
  const auto info = map.GetTensorTypeAndShapeInfo();
  const size_t expected = static_cast<size_t>(scale.dst_width) * scale.dst_height;
  // GetTensorData does not convert the element type, and the copy below reads `expected` floats,
  // so both are checked first. At 1120 × 576 the map must hold 645120 values; its exact shape is
  // not compared.
  if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT || info.GetElementCount() != expected) {
    return std::unexpected(fmt::format("OCR 检测输出尺寸异常: {} 个值，期望 {}x{}", info.GetElementCount(),
                                       scale.dst_width, scale.dst_height));
  }
  const float* data = map.GetTensorData<float>();
  // Copied because the tensor's memory is released with `outputs` on return.
  return std::vector<float>(data, data + expected);
}

std::expected<std::vector<OcrTextBox>, std::string> TextDetector::detect(const OcrImage& image,
                                                                         const OcrScaleParam& scale,
                                                                         const DbSettings& settings) {
  // The size used here must be the one probability_map puts into the tensor shape, or the element
  // count would not fit.
  const std::vector<float> input = detector_input(image, scale.dst_width, scale.dst_height);
  auto map = probability_map(input, scale);
  if (!map) return std::unexpected(std::move(map.error()));
  return boxes_from_probability_map(*map, scale, settings);
}

}  // namespace engine
