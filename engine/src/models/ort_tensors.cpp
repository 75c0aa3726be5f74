/*
 * Lays float tensors over memory the caller keeps and reads a float output back as a span with its
 * shape. Nothing copies the floats in either direction, so buffers and tensors depend on each
 * other's lifetime.
 */
#include "models/ort_tensors.h"

#include <fmt/format.h>

namespace engine {

Ort::Value float_tensor_over(std::span<float> values, std::span<const int64_t> shape) {
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  return Ort::Value::CreateTensor<float>(memory, values.data(), values.size(), shape.data(), shape.size());
}

Ort::Value float_input_tensor_over(std::span<const float> values, std::span<const int64_t> shape) {
  // The tensor wrapper has no read-only form; an input is never written by a run.
  return float_tensor_over(std::span<float>(const_cast<float*>(values.data()), values.size()), shape);
}

std::expected<FloatOutputView, std::string> float_output_view(const Ort::Value& value) {
  try {
    if (!value.IsTensor()) return std::unexpected("output is not a tensor");
    const auto info = value.GetTensorTypeAndShapeInfo();
    // The element type is checked first because GetTensorData does not convert: other types would
    // be read as if their bytes were floats.
    if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
      return std::unexpected(fmt::format("output element type {} is not float", static_cast<int>(info.GetElementType())));
    }
    FloatOutputView view;
    view.shape = info.GetShape();
    size_t count = 1;
    // A negative dimension makes the count 0 and later factors keep it there: {2, -1, 4} goes 2,
    // 0, 0. An empty shape leaves 1, a scalar.
    for (int64_t d : view.shape) count = d < 0 ? 0 : count * static_cast<size_t>(d);
    // The span points into the tensor's own buffer, so the view must not be used after `value` is
    // gone.
    view.values = std::span<const float>(value.GetTensorData<float>(), count);
    return view;
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace engine
