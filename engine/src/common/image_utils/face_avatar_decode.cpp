/*
 * Decodes photos for face avatars, one at a time or as part of a batch, trying a reduced JPEG
 * decode before a full one. Single avatars go through decode_single_avatar_photo, where the
 * denominator follows from the stored size. Batch avatars use the decode side that
 * plan_avatar_batch_decode worked out beforehand, together with the pixel charge for that decode.
 * Camera RAW files take neither route and come from raw_preview_rgb8.
 */
#include "common/image_utils/face_avatar_decode.h"

#include <algorithm>

#include "common/decode_budget.h"
#include "common/image_utils/downscaled_load.h"
#include "common/image_utils/file_bytes.h"
#include "common/image_utils/jpeg_log.h"
#include "common/image_utils/jpeg_scaled_decode.h"
#include "common/image_utils/jpeg_turbo_core.h"
#include "common/image_utils/open_image.h"
#include "common/image_utils/raw_extensions.h"
#include "common/image_utils/saturating_cast.h"
#include "common/jpeg_color/exif_orientation.h"
#include "common/jpeg_color/jpeg_icc.h"
#include "common/logging.h"
#include "common/resample.h"

namespace engine {
namespace {

EngineError error_text(std::string text) { return EngineError{std::move(text), {}}; }

uint64_t pixel_count(uint32_t width, uint32_t height) { return static_cast<uint64_t>(width) * height; }

// max(1, round(side × target / long_side)) in f32.
uint32_t scaled_side_f32(uint32_t side, uint32_t target, uint32_t long_side) {
  // The lower bound keeps a very thin photo from losing a side: 10000×1 at target 2000 gives 0.2
  // for the short side, which rounds to 0 and is raised to 1.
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

// The charge is the pixel count, capped, and at least 1 even when a side is 0. A RAW file may be
// charged up to the whole budget, other photos up to kSingleAvatarChargeCap.
uint64_t single_avatar_charge(bool camera_raw, uint32_t width, uint32_t height) {
  const uint64_t cap = camera_raw ? kDecodeBudgetCapacity : kSingleAvatarChargeCap;
  return std::max<uint64_t>(1, std::min(pixel_count(width, height), cap));
}

// Picks the smallest of 1, 2, 4 and 8 that brings the long side to 4096 or less: 6000 gives 2 and
// decodes to 3000, 16384 gives 4 and decodes to 4096. A side above 32768 still exceeds 4096 after
// division by 8.
uint32_t avatar_jpeg_denominator(uint32_t stored_long_side) {
  if (stored_long_side <= 4096) return 1;
  if (stored_long_side <= 8192) return 2;
  if (stored_long_side <= 16384) return 4;
  return 8;
}

AvatarBatchDecodePlan plan_avatar_batch_decode(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  // Half the long side, but not less than the minimum. With a minimum below 4000, an 8000×6000
  // photo gets decode side 4000 and is charged 4000×3000, or 12,000,000 pixels. A photo no larger
  // than the decode side is charged at full size.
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
  const auto jpeg = read_jpeg_payload(path);
  if (!jpeg) return std::unexpected(jpeg.error());
  const auto orientation = read_exif_orientation(path);
  if (!orientation) return std::unexpected(orientation.error());

  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(error_text(decompressor.error()));
  const auto header = read_jpeg_header(*decompressor, *jpeg);
  if (!header) return std::unexpected(error_text(header.error()));
  if (header->lossless) return std::unexpected(error_text("无损 JPEG 不可用 TurboJPEG 缩放解码"));

  const uint32_t denominator = avatar_jpeg_denominator(std::max(header->width, header->height));
  auto decoded = decode_rgb8_scaled(*decompressor, *jpeg, *header, denominator);
  if (!decoded) {
    if (decoded.error().buffer_mismatch) return std::unexpected(error_text("TurboJPEG RGB 缓冲区与宽高不一致"));
    return std::unexpected(error_text(std::move(decoded.error().text)));
  }
  auto managed = jpeg_icc_to_srgb(std::move(*decoded), *jpeg);
  if (!managed) return std::unexpected(managed.error());
  // A quarter turn swaps the sides but leaves the long one as it was, so the denominator chosen
  // from the stored size still holds here.
  return limit_long_side_4096(to_decoded_image(upright(std::move(*managed), *orientation, path)));
}

std::expected<DecodedImage, EngineError> decode_single_avatar_photo(const std::string& path) {
  // A RAW preview error is returned as it is; the fallback to open_image is for the other formats.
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
  // Measured on the decoded image, not taken from the caller's width and height. A photo already
  // within the decode side is returned unscaled, so nothing is enlarged.
  const uint32_t long_side = std::max(image->width, image->height);
  if (decode_side >= long_side) return image;
  return resize_image(*image, scaled_side_f32(image->width, decode_side, long_side),
                      scaled_side_f32(image->height, decode_side, long_side), ResampleFilter::Lanczos3);
}

}  // namespace engine
