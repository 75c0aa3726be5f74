// The whole-photo skin probability map: one run of the skin model at a long side of 800 pixels.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "portrait_retouching/shared/float_nd_array.h"

namespace engine {

inline constexpr float kSkinSegmentationLongSide = 800.0f;

// The photo brought to a long side of 800 (also when smaller) with the triangle filter, as floats 0..255
// in [height, width, 3].
FloatNdArray skin_segmentation_input(const Rgb8Image& image);

// Divides every value by the largest (NaN ignored) when that is above 1; keeps them otherwise.
void normalize_skin_probability(std::span<float> values);

// The skin model's first output in its own dimensions, normalised. Always on the CPU, so no fall-back.
// "皮肤分割模型未加载", the run's own text, "皮肤分割输出类型不支持", "皮肤分割输出 shape 非法: {}".
std::expected<FloatNdArray, std::string> segment_skin(const Rgb8Image& image, SessionSlotCell* slot);

}  // namespace engine
