// How usable an aligned face is for recognition, from the face-quality model (model id "face_quality").
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "image/decoded_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kFaceQualityModelId = "face_quality";
inline constexpr uint32_t kFaceQualitySide = 112;

// The score of a model output: a single value as it stands, or for ten bin probabilities the expected bin
// (1..10) divided by 10. Any other length fails with "质量评估输出长度异常: {}".
std::expected<float, std::string> face_quality_score(std::span<const float> output);

// The score of a 112 × 112 face. Float RGB channels 0..1 are expected (the aligned face's alpha is
// ignored; other layouts are converted first); the tensor is planar R, G, B of (v × 255 − 127.5) / 128.
// Errors: "输入图片尺寸错误: 需要 112x112, 实际 {}x{}", the coded inference error, the length text above.
std::expected<float, EngineError> run_face_quality(const SlotModel& model, const DecodedImage& face);

}  // namespace engine
