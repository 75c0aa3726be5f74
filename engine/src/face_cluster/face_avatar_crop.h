// Face avatars: the square head-and-shoulders thumbnail of a face, cut from a decoded photo as JPEG.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "bridge/records/face_avatar.h"
#include "image/decoded_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The face box, the five optional landmark points and the optional side; the path is not read here.
using FaceAvatarRequest = bridge::FaceAvatarBatchItem;

inline constexpr uint32_t kDefaultAvatarSide = 256;
// Far above any avatar the app asks for; it bounds the memory a request can make the resize take.
inline constexpr uint32_t kMaxAvatarSide = 4096;

struct AvatarSquare {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t side = 0;
  bool operator==(const AvatarSquare&) const = default;
};

// The square to cut from an image_width × image_height photo. Box and landmarks are in the coordinates of
// a reference_width × reference_height photo and are scaled to the image first. With both eyes and the
// nose the square is placed by the eyes (chin at the mouth, or below the nose) and fitted twice; otherwise
// by the box, fitted once. upper_body lowers the chin margin from 1.5 to 2 units. f32 throughout;
// "无效的人脸边界框" when the side truncates to 0.
std::expected<AvatarSquare, EngineError> face_avatar_square(uint32_t image_width, uint32_t image_height,
                                                            uint32_t reference_width, uint32_t reference_height,
                                                            const FaceAvatarRequest& request, bool upper_body);

// The height the cut of side crop_side is resized to for an avatar of side_out: ⌈side_out ÷ crop_side ×
// crop_side⌉ in f32, at least side_out (one more when the float product lands just above it).
uint32_t avatar_resize_height(uint32_t side_out, uint32_t crop_side);

// The avatar as 4:4:4 JPEG at quality 85, request.output_size (256 when absent) on each side.
// Errors: "无效的人脸边界框", "头像边长超出上限: {}", "裁剪后的图片尺寸无效: {}x{}",
// "最终图片尺寸不正确: 期望 {}x{}, 实际 {}x{}", "裁剪后的图片不是正方形: {}x{}",
// "图片尺寸不匹配: 期望 {}x{}, 实际 {}x{}", and the encoder's.
std::expected<std::vector<uint8_t>, EngineError> crop_face_avatar(const DecodedImage& image, uint32_t reference_width,
                                                                  uint32_t reference_height,
                                                                  const FaceAvatarRequest& request, bool upper_body);

}  // namespace engine
