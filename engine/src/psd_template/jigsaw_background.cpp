/*
 * Settles the output size against the limit first, then takes the cheapest route to a background:
 * a filled canvas, the decoded preview as it is, or a resampled one.
 */
#include "psd_template/jigsaw_background.h"

#include "image/resample.h"
#include "psd_template/jigsaw_allocation.h"
#include "psd_template/rgba_image_bytes.h"

namespace engine {

std::expected<DecodedImage, EngineError> jigsaw_background(const std::vector<uint8_t>& preview_png, uint32_t width,
                                                           uint32_t height) {
  if (auto ok = within_limit(uint64_t{width} * height, 4, "拼图输出"); !ok) return std::unexpected(ok.error());
  if (preview_png.empty()) {
    // The fill value 255 covers the alpha bytes too.
    return DecodedImage{width, height, PixelLayout::RGBA8, std::vector<uint8_t>(size_t{width} * height * 4, 255)};
  }
  auto preview = decode_rgba8_bytes(preview_png);
  if (!preview) return std::unexpected(std::move(preview.error()));
  if (preview->width == width && preview->height == height) return std::move(*preview);
  // The float pass depends on the preview's own width, which the first check could not know.
  if (auto ok = resample_within_limit(preview->width, width, height, "拼图背景"); !ok)
    return std::unexpected(ok.error());
  return resize_image(*preview, width, height, ResampleFilter::CatmullRom);
}

}  // namespace engine
