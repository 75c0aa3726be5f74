// The single face avatar: one photo decoded for one face, behind the single-avatar gate and the decode
// budget.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "face_cluster/face_avatar_crop.h"
#include "face_cluster/face_avatar_gate.h"
#include "image/decode_budget.h"
#include "runtime/engine_error.h"

namespace engine {

// read_image_dimensions, then through the gate and with single_avatar_charge booked:
// decode_single_avatar_photo and crop_face_avatar (upper_body off). The gate is left before the booking
// is given back, on every way out. Errors: those of the size read, the decode and the crop.
std::expected<std::vector<uint8_t>, EngineError> cut_single_face_avatar(const FaceAvatarRequest& request,
                                                                        SingleAvatarGate& gate, DecodeBudget& budget);

// Bridge function extractFaceAvatar: cut_single_face_avatar with the engine's gate and budget.
std::expected<std::vector<uint8_t>, EngineError> extract_face_avatar(
    const std::string& path, float x, float y, float width, float height, std::optional<float> left_eye_x,
    std::optional<float> left_eye_y, std::optional<float> right_eye_x, std::optional<float> right_eye_y,
    std::optional<float> nose_x, std::optional<float> nose_y, std::optional<float> left_mouth_x,
    std::optional<float> left_mouth_y, std::optional<float> right_mouth_x, std::optional<float> right_mouth_y,
    std::optional<uint32_t> size);

}  // namespace engine
