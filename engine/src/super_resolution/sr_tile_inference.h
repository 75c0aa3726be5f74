// One tile through the Real-ESRGAN model: the ×2 model takes even sizes (odd tiles are padded by one
// pixel), the ×4 model exactly 64 × 64 (other tiles are cut into overlapping, feathered blocks). Every run
// goes through the model runtime's GPU failure recovery under the id super_resolution.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <onnxruntime_cxx_api.h>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"
#include "super_resolution/sr_tiling.h"

namespace engine {

inline constexpr std::string_view kSuperResolutionModelId = "super_resolution";

// Where the planes of a model output lie in its values: the output may be larger than the part read.
struct TensorLayout {
  uint32_t width;
  uint32_t height;
  size_t row_stride;
  size_t plane_stride;
};

// Each model value clamped to 0..1 (NaN to 0), times 255, truncated: the bytes of tensor_to_rgb, as floats.
void unit_byte_values(const float* values, float* out, size_t count);

// The top-left width × height of three planes, each value clamped to 0..1, times 255, truncated.
Rgb8Image tensor_to_rgb(const TensorLayout& layout, std::span<const float> values);

// A model run's output with the tensors that hold its values, so that it is read after the slot is free.
struct SrModelOutput {
  std::vector<Ort::Value> tensors;
  TensorLayout layout;
  std::span<const float> values;
};

// Runs the [1, 3, H, W] tensor of the image; the output's shape is checked against its expected_width ×
// expected_height enlargement.
std::expected<SrModelOutput, std::string> sr_run_model_output(SessionSlotCell& slot, const Rgb8Image& image,
                                                              uint32_t expected_height, uint32_t expected_width);

// Runs the [1, 3, H, W] tensor of the image and reads its expected_width × expected_height enlargement;
// a larger output is read by its own strides. Errors are texts (shape faults, the runtime's).
std::expected<Rgb8Image, std::string> sr_run_model(SessionSlotCell& slot, const Rgb8Image& image,
                                                   uint32_t expected_height, uint32_t expected_width);

// The enlargement of the image's top-left valid_width × valid_height, with GPU recovery.
std::expected<Rgb8Image, EngineError> sr_infer_tile(SessionSlotCell& slot, const Rgb8Image& image,
                                                    uint32_t valid_width, uint32_t valid_height, uint32_t scale);

// The tile enlarged `scale` times by the model's own input rules. The ×4 model's blocks are joined in
// `workspace` when given (kept by the caller from tile to tile), else in planes of their own.
std::expected<Rgb8Image, EngineError> sr_upscale_block(const SuperResolutionModel& model, const Rgb8Image& tile,
                                                       uint32_t scale, AccumulationPlanes* workspace = nullptr);

}  // namespace engine
