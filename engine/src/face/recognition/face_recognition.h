// The 512-value identity embedding of an aligned face from the model "face_recognition".
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "image/decoded_image.h"
#include "models/registry/model_records.h"
#include "models/session_runner.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kFaceRecognitionModelId = "face_recognition";
inline constexpr size_t kEmbeddingLength = 512;

// [1, 3, H, W] of an H × W float image (RGB or RGBA, alpha unused): planar R, G, B of (v − 0.5) × 2.
ModelInputTensor recognition_input_tensor(const DecodedImage& image);

// The model's first 512 output values as they stand, not normalised. Errors: "识别输入形状非法: n={},
// c={}, h={}, w={}" unless batch 1, 3 channels and a non-empty plane; "识别输入须为 112×112，当前 {}×{}"
// for another plane (the model takes only 112 × 112), "识别输入数据长度 {} 与形状不符"; the coded inference error; "识别输出长度异常:
// 期望至少512，实际{}".
std::expected<std::vector<float>, EngineError> run_face_recognition(const SlotModel& model,
                                                                    const ModelInputTensor& tensor);

}  // namespace engine
