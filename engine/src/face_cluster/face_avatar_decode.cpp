#include "face_cluster/face_avatar_decode.h"

#include <algorithm>

#include "image/decode_budget.h"
#include "image/downscaled_load.h"
#include "image/exif/exif_orientation.h"
#include "image/jpeg/jpeg_log.h"
#include "image/jpeg/jpeg_scaled_decode.h"
#include "image/open_image.h"
#include "image/raw/raw_extensions.h"
#include "image/resample.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

uint64_t pixel_count(uint32_t width, uint32_t height) { return static_cast<uint64_t>(width) * height; }

// max(1, round(side × target / long_side)) in f32.
uint32_t scaled_side_f32(uint32_t side, uint32_t target, uint32_t long_side) {
  return std::max<uint32_t>(
      1, round_u32(static_cast<float>(side) * static_cast<float>(target) / static_cast<float>(long_side)));
}

Rgb8Image upright(Rgb8Image image, ExifOrientation orientation, const std::string& path) {
  if (orientation == ExifOrientation::Normal) return image;
  Rgb8Image turned = apply_orientation(image, orientation);
  log_debug(kImageUtilsLogModule, "[EXIF] turbojpeg_avatar: {} | orientation={} | raw={}x{} -> corrected={}x{}", path,
            orientation_code(orientation), image.width, image.height, turned.width, turned.height);
  return turned;
}

}  // namespace

uint64_t single_avatar_charge(bool camera_raw, uint32_t width, uint32_t height) {
  const uint64_t cap = camera_raw ? kDecodeBudgetCapacity : kSingleAvatarChargeCap;
  return std::max<uint64_t>(1, std::min(pixel_count(width, height), cap));
}

uint32_t avatar_jpeg_denominator(uint32_t stored_long_side) {
  if (stored_long_side <= 4096) return 1;
  if (stored_long_side <= 8192) return 2;
  if (stored_long_side <= 16384) return 4;
  return 8;
}

AvatarBatchDecodePlan plan_avatar_batch_decode(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  const uint32_t decode_side = std::max(long_side / 2, kBatchAvatarMinDecodeSide);
  uint32_t charge_width = width;
  uint32_t charge_height = height;
  if (long_side > decode_side) {
    charge_width = std::min(decode_side, scaled_side_f32(width, decode_side, long_side));
    charge_height = scaled_side_f32(height, decode_side, long_side);
  }
  return {decode_side, charge_width, charge_height, std::max<uint64_t>(1, pixel_count(charge_width, charge_height))};
}

std::expected<DecodedImage, EngineError> decode_jpeg_for_avatar(const std::string& path) {
  auto decoded = decode_jpeg_file_scaled_stored(path, avatar_jpeg_denominator);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return limit_long_side_4096(to_decoded_image(upright(std::move(decoded->image), decoded->orientation, path)));
}

std::expected<DecodedImage, EngineError> decode_single_avatar_photo(const std::string& path) {
  if (is_raw_extension(path)) return raw_preview_rgb8(path, 0);
  auto scaled = decode_jpeg_for_avatar(path);
  if (scaled) return scaled;
  log_debug(kImageUtilsLogModule, "TurboJPEG 缩放解码失败，回退全图解码: {} | {}", path, scaled.error().text());
  return open_image(path);
}

std::expected<DecodedImage, EngineError> decode_batch_avatar_photo(const std::string& path, uint32_t width,
                                                                   uint32_t height, uint32_t decode_side) {
  if (is_raw_extension(path)) return raw_preview_rgb8(path, decode_side);
  if (has_jpeg_extension(path)) {
    auto scaled = decode_jpeg_scaled(path, width, height, decode_side);
    if (scaled) return scaled;
    log_debug(kImageUtilsLogModule, "批量头像 JPEG 折半解码回退: {} | {}", path, scaled.error().text());
  }
  auto image = open_image(path);
  if (!image) return image;
  const uint32_t long_side = std::max(image->width, image->height);
  if (decode_side >= long_side) return image;
  return resize_image(*image, scaled_side_f32(image->width, decode_side, long_side),
                      scaled_side_f32(image->height, decode_side, long_side), ResampleFilter::Lanczos3);
}

}  // namespace engine
