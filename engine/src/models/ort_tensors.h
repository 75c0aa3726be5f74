// Float tensors in and out of onnxruntime for the face model wrappers.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <onnxruntime_cxx_api.h>

namespace engine {

// A tensor over caller-owned floats; the values must outlive the tensor.
Ort::Value float_tensor_over(std::span<float> values, std::span<const int64_t> shape);
// For a run's input, which onnxruntime only reads: the caller's floats without a copy.
Ort::Value float_input_tensor_over(std::span<const float> values, std::span<const int64_t> shape);

struct FloatOutputView {
  std::span<const float> values;  // the product of the dimensions (0 when one is negative)
  std::vector<int64_t> shape;
};

// The output's floats and shape; an error text when it is not a float tensor.
std::expected<FloatOutputView, std::string> float_output_view(const Ort::Value& value);

}  // namespace engine
