/*
 * Turns a photo into a float tensor, runs the skin model held in a session slot and hands back the
 * model's first output as floats. segment_skin drives the path: the resized input is built first,
 * the model runs inside the slot, and the output is copied out before the scaling to a maximum of
 * 1. Failures travel as strings in std::expected, and an Ort::Exception thrown while the output is
 * read becomes one too.
 */
#include "portrait_retouching/skin_adjustment/skin_segmentation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "image/resample.h"
#include "models/ort_tensors.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {

namespace {

// The first output as floats, from a float or an 8-bit tensor.
std::expected<FloatNdArray, std::string> skin_output_array(const Ort::Value& value) {
  try {
    const auto info = value.GetTensorTypeAndShapeInfo();
    FloatNdArray array;
    array.shape = info.GetShape();
    std::size_t count = 1;
    for (const int64_t d : array.shape) {
      if (d < 0) return std::unexpected(fmt::format("皮肤分割输出 shape 非法: negative dimension {}", d));
      count *= static_cast<std::size_t>(d);
    }
    // The copies below read count elements from the raw pointer, so the product of the dimensions
    // must equal the tensor's own count. A shape without dimensions gives 1, a single value.
    if (count != info.GetElementCount()) {
      return std::unexpected(fmt::format("皮肤分割输出 shape 非法: {} values for {} elements", info.GetElementCount(), count));
    }
    if (info.GetElementType() == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
      const float* data = value.GetTensorData<float>();
      array.values.assign(data, data + count);
    } else if (info.GetElementType() == ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8) {
      const uint8_t* data = value.GetTensorData<uint8_t>();
      array.values.assign(data, data + count);
    } else {
      return std::unexpected(std::string("皮肤分割输出类型不支持"));
    }
    return array;
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace

FloatNdArray skin_segmentation_input(const Rgb8Image& image) {
  const float scale = kSkinSegmentationLongSide / static_cast<float>(std::max(image.width, image.height));
  // Both sides share one scale, which keeps the proportions: 4000×3000 gives 0.2 and 800×600,
  // while 400×300 gives 2 and is enlarged to 800×600.
  const uint32_t width = saturating_u32(static_cast<float>(image.width) * scale);
  const uint32_t height = saturating_u32(static_cast<float>(image.height) * scale);
  const Rgb8Image resized = resize_rgb8(image, width, height, ResampleFilter::Triangle);
  FloatNdArray input;
  input.shape = {height, width, 3};
  input.values.assign(resized.pixels.begin(), resized.pixels.end());
  return input;
}

void normalize_skin_probability(std::span<float> values) {
  float largest = -std::numeric_limits<float>::infinity();
  for (const float v : values) {
    if (v > largest) largest = v;
  }
  // Negated so that an empty or all-NaN span, whose largest is still minus infinity, is left
  // alone. An 8-bit map peaking at 255 becomes 0..1, while a peak of 0.7 is not stretched.
  if (!(largest > 1.0f)) return;
  for (float& v : values) v /= largest;
}

std::expected<FloatNdArray, std::string> segment_skin(const Rgb8Image& image, SessionSlotCell* slot) {
  const FloatNdArray input = skin_segmentation_input(image);
  if (slot == nullptr) return std::unexpected(std::string("皮肤分割模型未加载"));
  auto output = run_in_slot(*slot, [&](ModelSession& session) -> std::expected<FloatNdArray, std::string> {
    const std::array inputs = {float_input_tensor_over(input.values, input.shape)};
    auto outputs = session.run(inputs);
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    if (outputs->empty()) return std::unexpected(std::string("皮肤分割模型输出为空"));
    return skin_output_array(outputs->front());
  });
  // Runs only on success, since a failed run holds no values to scale.
  if (output) normalize_skin_probability(output->values);
  return output;
}

}  // namespace engine
