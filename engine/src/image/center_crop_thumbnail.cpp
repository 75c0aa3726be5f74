/*
 * Cuts a centred crop out of a photo and encodes it as a small JPEG. The crop is computed once in
 * displayed pixels, then one of two paths serves it: decoding just a block of a JPEG, or decoding
 * the whole file at reduced size and cropping that. The block path answers with an image, an
 * error, or an empty optional, and the empty optional alone leads to the whole-file path. Both
 * paths end in the same resize and encode step, sized from the crop, so the output dimensions do
 * not depend on the path taken.
 */
#include "image/center_crop_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "image/downscaled_load.h"
#include "image/image_crop.h"
#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_block_decode.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_log.h"
#include "image/jpeg/jpeg_region_geometry.h"
#include "image/jpeg/jpeg_region_source.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/raw/raw_extensions.h"
#include "image/resample.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// Holds the path by reference, so a request must not outlive the caller's string.
struct ThumbnailRequest {
  const std::string& path;
  uint32_t logical_width;
  uint32_t logical_height;
  DisplayCrop crop;
  uint32_t max_side;
  uint8_t quality;
};

// The thumbnail from the MCU block around the crop; none when the whole-file path must serve instead.
std::expected<std::optional<std::vector<uint8_t>>, EngineError> thumbnail_from_block(const ThumbnailRequest& request) {
  const auto opened =
      open_jpeg_region(request.path, {request.logical_width, request.logical_height},
                       {.read_error_fails = false, .header_error_fails = true, .orientation_error_fails = true});
  if (!opened) return std::unexpected(opened.error());
  // An empty optional is no error here: the caller goes on to the whole file.
  if (!opened->has_value()) return std::nullopt;
  const JpegRegionSource& source = **opened;
  const uint32_t stored_w = source.header.width;
  const uint32_t stored_h = source.header.height;

  const DisplayCrop& crop = request.crop;
  // The crop is mapped to stored pixels before alignment, because the MCU grid belongs to the
  // file's own pixel order, not to the displayed one.
  const StoredRect block = align_rect_to_mcu(
      map_rect_to_stored(source.orientation, stored_w, stored_h, crop.x, crop.y, crop.width, crop.height), source.mcu,
      stored_w, stored_h);
  if (!region_holds_display_centre(source.orientation, stored_w, stored_h, request.logical_width,
                                   request.logical_height, block)) {
    log_debug(kImageUtilsLogModule, "[gpr] 列表封面 ROI：MCU 对齐后未包含画面中心，回退");
    return std::nullopt;
  }
  // The longer side is the same before and after a quarter turn, so the stored block can be
  // measured against max_side without regard to orientation.
  const uint32_t denominator = scaling_denominator(std::max(block.width, block.height), request.max_side);
  auto decoded = decode_jpeg_block(source.jpeg, source.header, block, denominator);
  if (!decoded) {
    return std::unexpected(block_decode_error(decoded.error(), {.crop_failed = "JPEG 中心裁块失败: {}",
                                                                .decode_failed = "列表封面 ROI 解压失败: {}",
                                                                .buffer_mismatch = "列表封面 ROI RGB 尺寸不匹配"}));
  }
  // Orientation is applied after decoding, since the block arrives in stored order. An already
  // upright image is moved instead of copied.
  Rgb8Image upright = source.orientation == ExifOrientation::Normal ? std::move(*decoded)
                                                                    : apply_orientation(*decoded, source.orientation);
  log_debug(kImageUtilsLogModule,
            "[gpr] 列表封面 JPEG ROI: {} | logical_crop=({},{},{}x{}) raw_crop=({},{} {}x{}) scale=1/{}", request.path,
            crop.x, crop.y, crop.width, crop.height, block.x, block.y, block.width, block.height, denominator);
  return resize_fit_and_encode_jpeg(to_decoded_image(std::move(upright)), crop.width, crop.height, request.max_side,
                                    request.quality);
}

std::expected<std::vector<uint8_t>, EngineError> thumbnail_from_whole_file(const ThumbnailRequest& request) {
  const uint32_t target =
      thumbnail_fallback_target(request.logical_width, request.logical_height, request.crop, request.max_side);
  const auto image = decode_jpeg_downscaled(request.path, target);
  if (!image) return std::unexpected(image.error());
  // The crop is scaled by the size the decoder returned, not by the requested target, as the two
  // may differ.
  const DisplayCrop cut =
      scale_crop_to_decoded(request.crop, request.logical_width, request.logical_height, image->width, image->height);
  return resize_fit_and_encode_jpeg(crop_image(*image, cut.x, cut.y, cut.width, cut.height), request.crop.width,
                                    request.crop.height, request.max_side, request.quality);
}

}  // namespace

// A photo wider than the aspect loses its sides, otherwise its top and bottom. 4000×3000 at 1:1
// gives x 500, width 3000; 1600×1600 at 2:1 gives y 400, height 800.
DisplayCrop centre_crop_to_aspect(uint32_t width, uint32_t height, uint32_t aspect_width, uint32_t aspect_height) {
  const float ratio = static_cast<float>(std::max<uint32_t>(aspect_width, 1)) /
                      static_cast<float>(std::max<uint32_t>(aspect_height, 1));
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  if (w / h > ratio) {
    // The lower bound keeps an extreme aspect from rounding to an empty crop; the upper one keeps
    // float rounding from exceeding the photo, which would make the subtraction below wrap.
    const uint32_t crop_width = std::min(std::max<uint32_t>(round_u32(ratio * h), 1), width);
    return {(width - crop_width) / 2, 0, crop_width, height};
  }
  const uint32_t crop_height = std::min(std::max<uint32_t>(round_u32(w / ratio), 1), height);
  return {0, (height - crop_height) / 2, width, crop_height};
}

std::expected<std::vector<uint8_t>, EngineError> resize_fit_and_encode_jpeg(DecodedImage image, uint32_t width,
                                                                            uint32_t height, uint32_t max_side,
                                                                            uint8_t quality) {
  const PixelSize target = fit_within_max_side(width, height, max_side);
  // An image already at the target size skips resampling.
  if (image.width != target.width || image.height != target.height) {
    image = resize_image(image, target.width, target.height, ResampleFilter::Lanczos3);
  }
  return encode_jpeg_turbo(to_rgb8(std::move(image)), kSubsamp420, static_cast<float>(quality));
}

// Scales the photo's long side by max_side over the crop's long side. For a 6000×4000 photo, a
// 4000×4000 crop and max_side 400 this is 6000 * 400 / 4000 = 600, at which the crop is 400 pixels
// wide. The result never exceeds the photo's own long side, so nothing is enlarged.
uint32_t thumbnail_fallback_target(uint32_t logical_width, uint32_t logical_height, const DisplayCrop& crop,
                                   uint32_t max_side) {
  // The 64-bit type matters: the product of two 32-bit sides can overflow 32 bits.
  const uint64_t long_side = std::max(logical_width, logical_height);
  const uint64_t crop_side = std::max<uint64_t>({crop.width, crop.height, 1});
  const uint64_t keeps_max_side = long_side * max_side / crop_side;
  return static_cast<uint32_t>(std::min<uint64_t>(long_side, std::max<uint64_t>(max_side, keeps_max_side)));
}

DisplayCrop scale_crop_to_decoded(const DisplayCrop& crop, uint32_t logical_width, uint32_t logical_height,
                                  uint32_t decoded_width, uint32_t decoded_height) {
  const uint64_t dw = decoded_width;
  const uint64_t dh = decoded_height;
  const uint64_t lw = std::max<uint32_t>(logical_width, 1);
  const uint64_t lh = std::max<uint32_t>(logical_height, 1);
  // The decoded sides must not be 0, or dw - 1 wraps. The origin is clamped first so that at least
  // one pixel remains for the width and height, which are then limited to what is left. With 6000
  // pixels decoded to 600, x 1000 and width 4000 become 100 and 400.
  const uint64_t xd = std::min(dw - 1, crop.x * dw / lw);
  const uint64_t yd = std::min(dh - 1, crop.y * dh / lh);
  const uint64_t wd = std::min(dw - xd, std::max<uint64_t>(1, crop.width * dw / lw));
  const uint64_t hd = std::min(dh - yd, std::max<uint64_t>(1, crop.height * dh / lh));
  return {static_cast<uint32_t>(xd), static_cast<uint32_t>(yd), static_cast<uint32_t>(wd), static_cast<uint32_t>(hd)};
}

std::expected<std::vector<uint8_t>, EngineError> generate_center_crop_thumbnail(const std::string& path,
                                                                                uint32_t aspect_width,
                                                                                uint32_t aspect_height,
                                                                                uint32_t max_side, uint8_t quality) {
  if (max_side == 0) return std::unexpected(EngineError{"缩略图边长为 0", {}});
  const auto logical = read_image_dimensions(path);
  if (!logical) return std::unexpected(logical.error());
  // The aspect computation divides by the height, so empty dimensions have to stop here.
  if (logical->width == 0 || logical->height == 0) return std::unexpected(EngineError{"invalid image dimensions", {}});
  const ThumbnailRequest request{path,
                                 logical->width,
                                 logical->height,
                                 centre_crop_to_aspect(logical->width, logical->height, aspect_width, aspect_height),
                                 max_side,
                                 jpeg_quality_from_byte(quality)};
  // A raw extension rules out the block path whatever the JPEG test says.
  if (!is_raw_extension(path) && has_jpeg_extension(path)) {
    auto from_block = thumbnail_from_block(request);
    // A block error ends the call; the whole file is not tried after it.
    if (!from_block) return std::unexpected(std::move(from_block.error()));
    if (from_block->has_value()) return std::move(**from_block);
  }
  return thumbnail_from_whole_file(request);
}

}  // namespace engine
