// Cutting the person out of a photo with the portrait matting model: the normalised 1 × 3 × N × N input,
// the mask from output 0 (3 or 4 dimensions, 32- or 16-bit floats, through the logistic function), and the
// cut-out at the photo's own size with the mask as alpha. Runs go through the GPU fall-back.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/registry/model_records.h"
#include "portrait_matting/rgba_cutout.h"
#include "runtime/engine_error.h"

namespace engine {

struct MattingMask {
  std::vector<float> values;  // height × width, 0..1
  uint32_t height = 0;
  uint32_t width = 0;
};

// (byte / 255 − mean) / std per plane R, G, B of an image already at the model's side.
std::vector<float> matting_input_tensor(const Rgb8Image& resized);

// One run under the slot's lock. Errors: the run's, the output reading's, "不支持的 mask 输出形状: [..]".
std::expected<MattingMask, std::string> run_matting_session(SessionSlotCell& slot, std::span<const float> input,
                                                            uint32_t side);

// The photo's colours with the mask as alpha: taken as it is at the photo's size, else sampled bilinearly.
Rgba8Image cutout_from_mask(const Rgb8Image& photo, const MattingMask& mask);

// The cut-out of any decoded photo; model failures come back as coded inference errors.
std::expected<Rgba8Image, EngineError> run_portrait_matting(const SquareInputModel& model, const DecodedImage& photo);

// The body of warmupPortraitMatting: one run on zeros, then freed memory handed back.
// Errors: "人像抠图模型未加载", the coded inference error (also for "warmup 输出类型不支持").
std::expected<void, EngineError> warmup_portrait_matting();

}  // namespace engine
