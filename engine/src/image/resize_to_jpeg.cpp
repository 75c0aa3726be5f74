/*
 * Turns an image file into JPEG bytes within a long-side limit. The plan is computed first from
 * the opened image's size and yields two sizes: one drives the resampling, the other goes only
 * into the EXIF fields. A failed open or encode returns its error at once.
 */
#include "image/resize_to_jpeg.h"

#include <algorithm>
#include <cmath>

#include "image/exif/exif_block_reader.h"
#include "image/exif/exif_jpeg_segment.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "image/rgb8_image.h"
#include "runtime/saturating_cast.h"

namespace engine {

ResizePlan plan_resize(uint32_t width, uint32_t height, uint32_t max_side) {
  const uint32_t long_side = std::max(width, height);
  if (max_side >= long_side) return {{width, height}, {width, height}};
  const float scale = static_cast<float>(max_side) / static_cast<float>(long_side);
  const PixelSize target{std::max<uint32_t>(1, round_u32(static_cast<float>(width) * scale)),
                         std::max<uint32_t>(1, round_u32(static_cast<float>(height) * scale))};
  if (target.width == width && target.height == height) return {target, target};
  // The smaller ratio keeps both sides within target after its sides were rounded separately. 1000
  // × 333 at limit 100 gives target 100 × 33, ratio 33/333, and resized 99 × 33.
  const double ratio = std::min(static_cast<double>(target.width) / width, static_cast<double>(target.height) / height);
  const PixelSize resized{std::max<uint32_t>(1, saturate_cast<uint32_t>(std::round(width * ratio))),
                          std::max<uint32_t>(1, saturate_cast<uint32_t>(std::round(height * ratio)))};
  return {target, resized};
}

std::expected<std::vector<uint8_t>, EngineError> resize_image_to_jpeg(const std::string& path, uint32_t max_side,
                                                                      uint8_t quality) {
  const uint8_t q = jpeg_quality_from_byte(quality);
  // An empty result does not stop the work; it is tested only after encoding, and the plain JPEG
  // is then returned.
  const auto exif = read_exif_block(path);
  auto image = open_image(path);
  if (!image) return std::unexpected(image.error());

  const ResizePlan plan = plan_resize(image->width, image->height, max_side);
  if (plan.resized.width != image->width || plan.resized.height != image->height) {
    *image = resize_image(*image, plan.resized.width, plan.resized.height, ResampleFilter::Lanczos3);
  }
  // The pixels are moved out here, so later steps take their sizes from plan, not from image.
  auto jpeg = encode_jpeg_turbo(to_rgb8(std::move(*image)), jpeg_subsampling_at_quality(static_cast<float>(q), kSubsamp420),
                                static_cast<float>(q));
  if (!jpeg) return std::unexpected(jpeg.error());
  if (!exif) return std::move(*jpeg);
  return embed_exif_in_jpeg(std::move(*jpeg), *exif, plan.target.width, plan.target.height);
}

}  // namespace engine
