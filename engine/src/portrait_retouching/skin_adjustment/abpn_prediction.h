// Predicting a region's gray layer with the portrait generator: the region boxed down by whole factors,
// resized to the model's 512 × 512, run under the run-and-recover sequence, and the output brought back
// to the region's size.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "portrait_retouching/shared/float_nd_array.h"
#include "portrait_retouching/skin_adjustment/abpn_smoothing.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kAbpnModelSide = 512;

// Each output pixel the truncated mean of its factor_x × factor_y block, per channel.
Rgb8Image abpn_box_downscale(const Rgb8Image& region, const AbpnDownscale& downscale);

// Planar [1, 3, 512, 512] input, each byte v as (v / 255 − 0.5) × 2.
std::vector<float> abpn_model_input(const Rgb8Image& square);

// The generator's first output with its own shape; "pred_mg 输出提取失败" when it is not 32-bit floats,
// else the runtime's error.
std::expected<FloatNdArray, std::string> run_portrait_generator(SessionSlotCell& slot, std::span<const float> input);

// The region's layer [1, C, h, w]; a failed run, or an output that is not [1, C, H', W'] with C = 1 or
// C ≥ 3, gives the generator's coded inference error.
std::expected<GrayLayer, EngineError> abpn_predict_layer(SessionSlotCell& slot, const Rgb8Image& region);

}  // namespace engine
