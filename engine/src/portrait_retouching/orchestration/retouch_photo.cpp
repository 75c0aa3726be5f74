/*
 * Turns a RAW file or an already decoded picture into the 8-bit and working images of one photo.
 * For RAW the 8-bit image is converted from the development; a decoded picture goes the other way,
 * shrunk first, so its working image is made from the reduced pixels.
 */
#include "portrait_retouching/orchestration/retouch_photo.h"

#include <algorithm>
#include <utility>

#include "image/raw/raw_working_preview.h"
#include "image/resample.h"
#include "portrait_retouching/orchestration/longer_side_fit.h"

namespace engine {

bool shrinks_for_limit(uint32_t width, uint32_t height, uint32_t max_side) {
  // Strictly less: a 6000x4000 picture is shrunk for 3000, but is not resampled for 6000 or for 0.
  return max_side != 0 && max_side < std::max(width, height);
}

std::expected<RetouchPhoto, EngineError> develop_raw_photo(const std::string& path, uint32_t max_side) {
  auto working = decode_raw_working_rgb(path, max_side);
  if (!working) return std::unexpected(std::move(working.error()));
  auto rgb8 = working_rgb_to_rgb8(*working);
  if (!rgb8) return std::unexpected(EngineError{std::move(rgb8.error()), {}});
  return RetouchPhoto{std::move(*rgb8), std::move(*working)};
}

Rgb8Image rgb8_from_decoded(DecodedImage image, uint32_t max_side) {
  if (shrinks_for_limit(image.width, image.height, max_side)) {
    const ScaledSize size = fit_longer_side(image.width, image.height, max_side);
    image = resize_image(image, size.width, size.height, ResampleFilter::Lanczos3);
  }
  return to_rgb8(std::move(image));
}

RetouchPhoto photo_from_decoded(DecodedImage image, uint32_t max_side) {
  Rgb8Image rgb8 = rgb8_from_decoded(std::move(image), max_side);
  // Made before the return below moves rgb8 away.
  WorkingRgb working = working_rgb_from_rgb8(rgb8);
  return RetouchPhoto{std::move(rgb8), std::move(working)};
}

}  // namespace engine
