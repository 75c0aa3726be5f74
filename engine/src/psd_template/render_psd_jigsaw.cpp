/*
 * Renders a collage onto one image: parses the template, scales its preview into a background,
 * paints the photos over it one after another and encodes the result as PNG. paint_photo does the
 * work for one slot, from opening the file to painting through the mask. The first failure ends
 * the render, so a partly painted image is never returned.
 */
#include "psd_template/render_psd_jigsaw.h"

#include <algorithm>
#include <optional>

#include "image/exif/exif_orientation.h"
#include "image/image_crop.h"
#include "image/open_image.h"
#include "image/pixel_convert.h"
#include "image/png_encode.h"
#include "image/resample.h"
#include "psd_template/jigsaw_allocation.h"
#include "psd_template/jigsaw_background.h"
#include "psd_template/jigsaw_mask_paint.h"
#include "psd_template/jigsaw_photo_placement.h"
#include "psd_template/parse_psd_template.h"
#include "psd_template/rgba_image_bytes.h"

namespace engine {
namespace {

DecodedImage flipped(DecodedImage&& image, const bridge::PsdJigsawPhotoItem& item) {
  // Mirroring on both axes equals a half turn, so one orientation pass does the work of two.
  if (item.flip_horizontal && item.flip_vertical) return apply_orientation(image, ExifOrientation::Rotate180);
  if (item.flip_horizontal) return apply_orientation(image, ExifOrientation::MirrorHorizontal);
  if (item.flip_vertical) return apply_orientation(image, ExifOrientation::MirrorVertical);
  return std::move(image);
}

struct OutputScale {
  float x;
  float y;
};

std::expected<void, EngineError> paint_photo(DecodedImage& output, const bridge::PsdJigsawPhotoItem& item,
                                             const bridge::PsdTemplateSlot& slot, OutputScale scale) {
  auto opened = open_image(item.path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  // Flipping comes before placement, so the pan offsets apply to the photo as mirrored.
  DecodedImage photo = flipped(convert_layout(*opened, PixelLayout::RGBA8), item);
  const PhotoPlacement place = place_photo({slot.left, slot.top, slot.width, slot.height}, scale.x, scale.y,
                                           photo.width, photo.height, item.offset_x, item.offset_y);
  // The whole photo is scaled before it is cropped, so a long narrow one can need far more memory
  // than its slot; the limit is therefore checked first.
  if (auto ok = resample_within_limit(photo.width, place.scaled_width, place.scaled_height, "拼图照片"); !ok) {
    return ok;
  }
  const DecodedImage scaled = resize_image(photo, place.scaled_width, place.scaled_height, ResampleFilter::CatmullRom);
  const DecodedImage crop = crop_image(scaled, place.crop_x, place.crop_y, place.crop_width, place.crop_height);
  auto mask = decode_rgba8_bytes(slot.mask_png);
  if (!mask) return std::unexpected(std::move(mask.error()));
  std::optional<DecodedImage> cover;
  if (!slot.cover_png.empty()) {
    auto decoded = decode_rgba8_bytes(slot.cover_png);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    cover = std::move(*decoded);
  }
  // `cover` stays empty when the slot has no cover bytes, and the painter then gets a null
  // pointer.
  paint_through_mask(output, crop, *mask, cover ? &*cover : nullptr, place.paste_x, place.paste_y);
  return {};
}

}  // namespace

std::expected<std::vector<uint8_t>, EngineError> render_psd_jigsaw(
    const std::string& template_path, const std::vector<bridge::PsdJigsawPhotoItem>& photos, uint32_t width,
    uint32_t height) {
  auto parsed = parse_psd_template(template_path);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  auto output = jigsaw_background(parsed->preview_png, width, height);
  if (!output) return std::unexpected(std::move(output.error()));
  // Width and height scale separately: a 2000 × 1500 output of a 1000 × 1000 canvas gives 2.0 and
  // 1.5. Raising a zero canvas side to 1 avoids a division by zero.
  const OutputScale scale{
      static_cast<float>(width) / static_cast<float>(std::max<uint32_t>(parsed->canvas_width, 1)),
      static_cast<float>(height) / static_cast<float>(std::max<uint32_t>(parsed->canvas_height, 1))};
  const size_t count = std::min(photos.size(), parsed->slots.size());
  for (size_t j = 0; j < count; ++j) {
    if (auto painted = paint_photo(*output, photos[j], parsed->slots[j], scale); !painted) {
      return std::unexpected(std::move(painted.error()));
    }
  }
  return encode_png(*output);
}

}  // namespace engine
