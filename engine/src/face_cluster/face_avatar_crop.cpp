#include "face_cluster/face_avatar_crop.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "image/image_crop.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/resample.h"
#include "image/rgb8_image.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr float kAvatarQuality = 85.0f;

EngineError error(std::string text) { return EngineError{std::move(text), {}}; }

// A centre and a side in image pixels.
struct Square {
  float cx;
  float cy;
  float side;
  float left = 0;
  float top = 0;
};

struct Scale {
  float x;
  float y;
};

// fmax/fmin take the other operand when one is not a number, so such a bound falls back to the edge.
Square fit(Square square, float width, float height) {
  square.left = std::fmax(square.cx - square.side / 2.0f, 0.0f);
  square.top = std::fmax(square.cy - square.side / 2.0f, 0.0f);
  square.side = std::fmin(std::fmin(square.side + square.left, width) - square.left,
                          std::fmin(square.side + square.top, height) - square.top);
  return square;
}

bool has_eyes_and_nose(const FaceAvatarRequest& r) {
  return r.left_eye_x && r.left_eye_y && r.right_eye_x && r.right_eye_y && r.nose_x && r.nose_y;
}

bool has_mouth(const FaceAvatarRequest& r) {
  return r.left_mouth_x && r.left_mouth_y && r.right_mouth_x && r.right_mouth_y;
}

Square eye_square(const FaceAvatarRequest& r, Scale scale, float width, float height, float chin_margin) {
  const float ax = *r.left_eye_x * scale.x;
  const float ay = *r.left_eye_y * scale.y;
  const float bx = *r.right_eye_x * scale.x;
  const float by = *r.right_eye_y * scale.y;
  const float dx = bx - ax;
  const float dy = by - ay;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float cx = (ax + bx) / 2.0f;
  const float eye_y = (ay + by) / 2.0f;
  const float chin =
      has_mouth(r) ? (*r.left_mouth_y * scale.y + *r.right_mouth_y * scale.y) / 2.0f : *r.nose_y * scale.y + 0.35f * d;
  const float bottom = std::fmin(chin + chin_margin * d, height);
  const float top = std::fmax(eye_y - 2.5f * d, 0.0f);
  const float across = std::fmin(cx + 2.0f * d, width) - std::fmax(cx - 2.0f * d, 0.0f);
  const Square first = fit({cx, (top + bottom) / 2.0f, std::fmax(bottom - top, across)}, width, height);
  return fit({first.cx, first.cy, first.side}, width, height);
}

Square box_square(const FaceAvatarRequest& r, Scale scale, float width, float height, float chin_margin) {
  const float x = r.x * scale.x;
  const float y = r.y * scale.y;
  const float w = r.width * scale.x;
  const float h = r.height * scale.y;
  const float unit = std::fmax(w, h) / 1.3f;
  const float cx = x + w / 2.0f;
  const float bottom = std::fmin(y + 0.7f * h + chin_margin * unit, height);
  const float top = std::fmax(y + 0.4f * h - 2.5f * unit, 0.0f);
  const float across = std::fmin(cx + 2.0f * unit, width) - std::fmax(cx - 2.0f * unit, 0.0f);
  return fit({cx, (top + bottom) / 2.0f, std::fmax(bottom - top, across)}, width, height);
}

}  // namespace

std::expected<AvatarSquare, EngineError> face_avatar_square(uint32_t image_width, uint32_t image_height,
                                                            uint32_t reference_width, uint32_t reference_height,
                                                            const FaceAvatarRequest& request, bool upper_body) {
  const float width = static_cast<float>(image_width);
  const float height = static_cast<float>(image_height);
  const Scale scale{width / static_cast<float>(reference_width), height / static_cast<float>(reference_height)};
  const float chin_margin = upper_body ? 2.0f : 1.5f;
  const Square square = has_eyes_and_nose(request) ? eye_square(request, scale, width, height, chin_margin)
                                                   : box_square(request, scale, width, height, chin_margin);
  const AvatarSquare result{saturate_u32(square.left), saturate_u32(square.top), saturate_u32(square.side)};
  if (result.side == 0) return std::unexpected(error("无效的人脸边界框"));
  return result;
}

uint32_t avatar_resize_height(uint32_t side_out, uint32_t crop_side) {
  const float k = static_cast<float>(side_out);
  const float s = static_cast<float>(crop_side);
  return std::max(saturate_u32(std::ceil(k / s * s)), side_out);
}

std::expected<std::vector<uint8_t>, EngineError> crop_face_avatar(const DecodedImage& image, uint32_t reference_width,
                                                                  uint32_t reference_height,
                                                                  const FaceAvatarRequest& request, bool upper_body) {
  const auto square =
      face_avatar_square(image.width, image.height, reference_width, reference_height, request, upper_body);
  if (!square) return std::unexpected(square.error());
  const uint32_t k = request.output_size.value_or(kDefaultAvatarSide);
  if (k > kMaxAvatarSide) return std::unexpected(error(fmt::format("头像边长超出上限: {}", k)));

  const DecodedImage cut = crop_image(image, square->left, square->top, square->side, square->side);
  if (cut.width == 0 || cut.height == 0) {
    return std::unexpected(error(fmt::format("裁剪后的图片尺寸无效: {}x{}", cut.width, cut.height)));
  }
  const uint32_t resized_height = avatar_resize_height(k, square->side);
  const DecodedImage resized = resize_image(cut, k, resized_height, ResampleFilter::Lanczos3);
  DecodedImage avatar = crop_image(resized, 0, (resized_height - k) / 2, k, k);
  if (avatar.width != k || avatar.height != k) {
    return std::unexpected(
        error(fmt::format("最终图片尺寸不正确: 期望 {}x{}, 实际 {}x{}", k, k, avatar.width, avatar.height)));
  }
  const Rgb8Image rgb = to_rgb8(std::move(avatar));
  if (rgb.width != rgb.height) {
    return std::unexpected(error(fmt::format("裁剪后的图片不是正方形: {}x{}", rgb.width, rgb.height)));
  }
  if (rgb.width != k) {
    return std::unexpected(error(fmt::format("图片尺寸不匹配: 期望 {}x{}, 实际 {}x{}", k, k, rgb.width, rgb.height)));
  }
  return encode_jpeg_turbo(rgb, kSubsamp444, kAvatarQuality);
}

}  // namespace engine
