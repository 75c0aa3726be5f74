/*
 * Produces a guest thumbnail as JPEG bytes: decode, shrink, convert to RGB, draw the watermark,
 * encode, then embed filtered EXIF. Failures to open, encode or embed are returned, whereas
 * watermark trouble is not. The public entry differs from the worker function only in supplying
 * the installed-font finder.
 */
#include "watermark/pick_thumbnail.h"

#include <utility>

#include "image/exif/exif_block_reader.h"
#include "image/exif/exif_guest_fields.h"
#include "image/exif/exif_jpeg_segment.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "image/resize_to_jpeg.h"
#include "watermark/cjk_font.h"
#include "watermark/pick_thumb_watermark.h"

namespace engine {

std::expected<std::vector<uint8_t>, EngineError> resize_pick_thumb_with_watermark(
    const std::string& path, uint32_t max_edge, uint8_t quality, const std::optional<std::string>& watermark_json) {
  return resize_pick_thumb_with_watermark_using(path, max_edge, quality, watermark_json, find_cjk_font);
}

std::expected<std::vector<uint8_t>, EngineError> resize_pick_thumb_with_watermark_using(
    const std::string& path, uint32_t max_edge, uint8_t quality, const std::optional<std::string>& watermark_json,
    FontFinder find_font) {
  const uint8_t q = jpeg_quality_from_byte(quality);
  // Read from the file itself, because the thumbnail is encoded from bare pixels and would
  // otherwise lose the block. Without a block the JPEG is returned as encoded.
  const auto exif = read_exif_block(path);
  auto image = open_image(path);
  if (!image) return std::unexpected(std::move(image.error()));

  const PixelSize size = plan_resize(image->width, image->height, max_edge).resized;
  // A photo already within the limit skips the resampling, so its pixels are not filtered for
  // nothing.
  if (size.width != image->width || size.height != image->height) {
    *image = resize_image(*image, size.width, size.height, ResampleFilter::Lanczos3);
  }
  // Drawn on after the resize, so the watermark keeps the size computed for the thumbnail and is
  // not shrunk with the photo.
  Rgb8Image thumbnail = to_rgb8(std::move(*image));

  if (watermark_json) {
    // The selection page shows the photo either way: a text that does not parse means no watermark.
    if (const auto settings = parse_pick_thumb_wm_json(*watermark_json)) {
      draw_pick_thumb_watermark(thumbnail, *settings, find_font);
    }
  }

  auto jpeg = encode_jpeg_turbo(thumbnail, kSubsamp420, static_cast<float>(q));
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  if (!exif) return std::move(*jpeg);
  // Pick thumbnails are for guests: they carry no place, serial number or owner.
  return embed_exif_in_jpeg(std::move(*jpeg), exif_fields_for_guests(*exif), thumbnail.width, thumbnail.height);
}

}  // namespace engine
