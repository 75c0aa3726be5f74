/*
 * Supplies a picture at a wanted side and turns a picture into one JPEG attempt, recorded with the
 * settings that made it. The attempt is shared and constant, so several rankings can hold it
 * without copying its bytes.
 */
#include "compression/side_image.h"

#include <algorithm>
#include <memory>

#include "compression/side_plan.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/resample.h"

namespace engine::compress {

uint32_t longest_side(const Rgb8Image& image) { return std::max(image.width, image.height); }

// Keeps a pointer to the source, which must outlive this object even when a resized copy is made.
SideImage::SideImage(const Rgb8Image& source, uint32_t side) : source_(&source) {
  const uint32_t long_side = longest_side(source);
  if (side == long_side) return;
  const PixelSize size = size_for_side(source.width, source.height, long_side, side);
  resized_ = resize_rgb8(source, size.width, size.height, ResampleFilter::Triangle);
}

std::expected<AttemptRef, EngineError> encode_attempt(const Rgb8Image& image, int quality, int32_t subsampling) {
  auto jpeg = encode_jpeg_turbo(image, subsampling, static_cast<float>(quality));
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  return std::make_shared<const EncodeAttempt>(
      EncodeAttempt{std::move(*jpeg), image.width, image.height, quality, subsampling, longest_side(image)});
}

}  // namespace engine::compress
