/*
 * Opens a picture, decodes a PNG a second time when the first decode lost its alpha channel,
 * brings the pixels to 8-bit RGBA and scales them into the box. A failed open or fit ends the
 * chain with an error.
 */
#include "watermark/watermark_image.h"

#include <utility>

#include "image/open_image.h"
#include "image/pixel_convert.h"
#include "watermark/png_alpha_decode.h"
#include "watermark/rgba_fit.h"

namespace engine {
namespace {

constexpr const char* kFitFailed = "水印图缩放失败";

RgbaRaster to_rgba_raster(DecodedImage&& image) {
  DecodedImage rgba =
      image.layout == PixelLayout::RGBA8 ? std::move(image) : convert_layout(image, PixelLayout::RGBA8);
  return RgbaRaster{rgba.width, rgba.height, std::move(rgba.u8())};
}

}  // namespace

std::expected<RgbaRaster, EngineError> load_watermark_image(const std::string& path, float box) {
  auto image = open_image(path);
  if (!image) return std::unexpected(std::move(image.error()));
  if (!has_alpha(image->layout)) {
    // A failed second decode is not an error: the picture from open_image simply stays in use.
    if (auto with_alpha = decode_png_keeping_alpha(path)) *image = std::move(*with_alpha);
  }
  auto fitted = fit_rgba_nearest(to_rgba_raster(std::move(*image)), box);
  if (!fitted) return std::unexpected(EngineError{kFitFailed, {}});
  return std::move(*fitted);
}

}  // namespace engine
