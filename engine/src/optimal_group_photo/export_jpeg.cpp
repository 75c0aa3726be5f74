/*
 * Saves a finished photo as a JPEG, shrinking it first when a side exceeds the limit, and copies a
 * region's rows back into its full photo. Saving runs in a fixed order: size, encode, replace the
 * file, then add EXIF to the written file.
 */
#include "optimal_group_photo/export_jpeg.h"

#include <fmt/format.h>

#include <algorithm>

#include "image/exif/exif_file_copy.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/replace_file.h"
#include "image/resample.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kExportJpegLogModule = "vexilo_ai_native::optimal_group_photo::export";
constexpr int32_t kExportJpegSubsampling = 0;  // 4:4:4

// The product is taken in 64 bits so it cannot overflow. A 3000x4000 photo limited to 1000 gets
// 3000 * 1000 / 4000 = 750; a side of 2 against 4000 would divide to 0 and is raised to 1.
uint32_t scaled_short_side(uint32_t side, uint32_t limit, uint32_t long_side) {
  return static_cast<uint32_t>(std::max<uint64_t>(1, uint64_t{side} * limit / long_side));
}

}  // namespace

PixelSize export_jpeg_size(uint32_t width, uint32_t height, std::optional<uint32_t> max_long_side) {
  // No limit, or both sides within it, keeps the size, so an export is never enlarged.
  if (!max_long_side || (width <= *max_long_side && height <= *max_long_side)) return {width, height};
  const uint32_t limit = *max_long_side;
  if (width >= height) return {limit, scaled_short_side(height, limit, width)};
  return {scaled_short_side(width, limit, height), limit};
}

std::expected<std::string, EngineError> save_export_jpeg(const Rgb8Image& image, const std::string& output_path,
                                                         std::optional<uint32_t> max_long_side, uint32_t jpeg_quality,
                                                         const std::string& exif_source_path) {
  const PixelSize size = export_jpeg_size(image.width, image.height, max_long_side);
  // An unchanged size skips resampling, and the image is encoded straight from the caller's
  // pixels.
  const bool resized = size.width != image.width || size.height != image.height;
  const float quality = static_cast<float>(std::clamp<uint32_t>(jpeg_quality, 1, 100));
  auto jpeg = resized ? encode_jpeg_turbo(resize_rgb8(image, size.width, size.height, ResampleFilter::Lanczos3),
                                          kExportJpegSubsampling, quality)
                      : encode_jpeg_turbo(image, kExportJpegSubsampling, quality);
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  // Beside and renamed: a failed write leaves an existing file at the path whole.
  if (auto written = replace_file_contents(output_path, *jpeg); !written) {
    return std::unexpected(EngineError{written.error(), {}});
  }
  // Runs after the rename because it works on the file at the output path. The new size is handed
  // over only when the pixels were resized.
  auto exif = resized ? copy_exif_into_jpeg(exif_source_path, output_path, size.width, size.height)
                      : copy_exif_into_jpeg(exif_source_path, output_path, std::nullopt, std::nullopt);
  // The photo is already written by now, so lost metadata does not fail the export.
  if (!exif) log_warn(kExportJpegLogModule, "写入EXIF元数据失败: {}", exif.error().text());
  return std::string("ok");
}

std::expected<void, EngineError> paste_roi_back(Rgb8Image& full, const Rgb8Image& region, uint32_t x, uint32_t y) {
  // Checked before the first copy, so a failure leaves the full image untouched; 64-bit sums keep
  // a large x or y from wrapping.
  if (uint64_t{x} + region.width > full.width || uint64_t{y} + region.height > full.height) {
    return std::unexpected(
        EngineError{fmt::format("OGP 贴回失败: region {}x{} at ({}, {}) lies outside the image {}x{}", region.width,
                                region.height, x, y, full.width, full.height),
                    {}});
  }
  const size_t row_bytes = size_t{region.width} * 3;
  for (uint32_t i = 0; i < region.height; ++i) {
    // With a full width of 10 and a corner at (2, 1), the first row lands at byte (1 * 10 + 2) * 3
    // = 36.
    std::copy_n(region.pixels.begin() + static_cast<ptrdiff_t>(i * row_bytes), row_bytes,
                full.pixels.begin() + static_cast<ptrdiff_t>(((size_t{y} + i) * full.width + x) * 3));
  }
  return {};
}

}  // namespace engine
