/*
 * Encodes an image as PNG and, while the result is over the target, alternates between shrinking
 * the image and encoding it again. Each step starts from the previous step's image, so width,
 * height and bytes in the result belong together.
 */
#include "compression/png_shrink.h"

#include <algorithm>

#include "compression/side_plan.h"
#include "image/png_encode.h"
#include "image/resample.h"
#include "image/rgb8_image.h"
#include "runtime/saturating_cast.h"

namespace engine::compress {
namespace {

uint32_t longest_side(const DecodedImage& image) { return std::max(image.width, image.height); }

bool over_target(const std::vector<uint8_t>& png, uint64_t target_bytes) {
  // Target 0 means no limit, so the first encoding is then final.
  return target_bytes > 0 && png.size() > target_bytes;
}

DecodedImage shrunk(const DecodedImage& image) {
  const uint32_t long_side = longest_side(image);
  // A long side of 1000 becomes 920, then 846.
  const uint32_t side = round_u32(0.92f * static_cast<float>(long_side));
  const PixelSize size = size_for_side(image.width, image.height, long_side, side);
  return to_decoded_image(resize_rgb8(to_rgb8(image), size.width, size.height, ResampleFilter::Triangle));
}

}  // namespace

std::expected<PngOutput, EngineError> encode_png_towards(DecodedImage image, uint64_t target_bytes,
                                                        const std::optional<PrintResolution>& resolution) {
  auto png = encode_png(image, resolution);
  if (!png) return std::unexpected(std::move(png.error()));
  // When the step count or the side limit ends the loop, the last PNG is returned although it is
  // still over the target.
  for (int step = 0;
       step < kMaxPngShrinkSteps && over_target(*png, target_bytes) && longest_side(image) > kMinPngShrinkSide;
       ++step) {
    image = shrunk(image);
    png = encode_png(image, resolution);
    if (!png) return std::unexpected(std::move(png.error()));
  }
  return PngOutput{std::move(*png), image.width, image.height};
}

}  // namespace engine::compress
