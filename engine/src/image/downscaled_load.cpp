/*
 * Picks a decoding route by file extension and brings the picture down to the requested long side.
 * RAW files return straight from development, JPEG files try a scaled decode first, and whatever
 * is left is decoded in full and resized here. The 4096 functions work apart from that on a known
 * size or a decoded image, and share one rule so that a size computed ahead matches the resized
 * image.
 */
#include "image/downscaled_load.h"

#include <algorithm>
#include <cmath>

#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_log.h"
#include "image/jpeg/jpeg_scaled_decode.h"
#include "image/open_image.h"
#include "image/raw/raw_develop.h"
#include "image/raw/raw_extensions.h"
#include "image/resample.h"
#include "image/working_rgb.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr uint32_t kLongSideLimit = 4096;

std::expected<DecodedImage, EngineError> try_scaled_jpeg(const std::string& path, uint32_t target_side) {
  // The scaled decode needs the logical size as input, so failing to read it ends the attempt
  // early. Both failures are logged at debug level only, because the caller still has the full
  // decode to fall back on.
  const auto logical = read_image_dimensions(path);
  if (!logical) {
    log_debug(kImageUtilsLogModule, "读取 JPEG 逻辑尺寸失败，回退全图解码: {} | {}", path, logical.error().text());
    return std::unexpected(logical.error());
  }
  auto image = decode_jpeg_scaled(path, logical->width, logical->height, target_side);
  if (!image)
    log_debug(kImageUtilsLogModule, "TurboJPEG 降压解码失败，回退全图解码: {} | {}", path, image.error().text());
  return image;
}

}  // namespace

std::expected<DecodedImage, EngineError> decode_jpeg_downscaled(const std::string& path, uint32_t target_side) {
  if (target_side == 0) return std::unexpected(EngineError{"缩放加载的目标边长为 0", {}});
  if (is_raw_extension(path)) return raw_preview_rgb8(path, target_side);
  if (has_jpeg_extension(path)) {
    // The error of a failed attempt is dropped here; if the full decode fails too, the caller sees
    // the error of open_image.
    if (auto scaled = try_scaled_jpeg(path, target_side)) return scaled;
  }
  auto image = open_image(path);
  if (!image) return image;
  const uint32_t long_side = std::max(image->width, image->height);
  if (target_side >= long_side) return image;
  const float t = static_cast<float>(target_side);
  const float m = static_cast<float>(long_side);
  // For 6000x4000 and a target of 1500 this gives 6000 * 1500 / 6000 = 1500 and 4000 * 1500 / 6000
  // = 1000. The floor of 1 matters for very thin images: 5000x1 at a target of 100 would otherwise
  // round 0.02 down to a height of 0.
  const uint32_t width = std::max<uint32_t>(1, round_u32(static_cast<float>(image->width) * t / m));
  const uint32_t height = std::max<uint32_t>(1, round_u32(static_cast<float>(image->height) * t / m));
  return resize_image(*image, width, height, ResampleFilter::Lanczos3);
}

std::expected<DecodedImage, EngineError> raw_preview_rgb8(const std::string& path, uint32_t target_side) {
  // The target bounds both sides during development, so no resize follows the colour conversion.
  const auto linear = develop_raw_linear_f32(path, target_side, target_side);
  if (!linear) return std::unexpected(linear.error());
  const auto working = working_rgb_from_linear_prophoto(linear->width, linear->height, linear->data);
  if (!working) return std::unexpected(EngineError{"RAW → WorkingRgb: " + working.error(), {}});
  auto rgb = working_rgb_to_rgb8(*working);
  if (!rgb) return std::unexpected(EngineError{std::move(rgb.error()), {}});
  return to_decoded_image(std::move(*rgb));
}

PixelSize long_side_4096_size(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  if (long_side <= kLongSideLimit) return {width, height};
  // A size of 8192x2048 gives the factor 0.5 and so 4096x1024.
  const float factor = static_cast<float>(kLongSideLimit) / static_cast<float>(long_side);
  return {std::max<uint32_t>(1, round_u32(static_cast<float>(width) * factor)),
          std::max<uint32_t>(1, round_u32(static_cast<float>(height) * factor))};
}

DecodedImage limit_long_side_4096(DecodedImage image) {
  const PixelSize size = long_side_4096_size(image.width, image.height);
  if (size.width == image.width && size.height == image.height) return image;
  return resize_image(image, size.width, size.height, ResampleFilter::Lanczos3);
}

}  // namespace engine
