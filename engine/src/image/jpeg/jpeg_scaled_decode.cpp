/*
 * Turns a JPEG file into a reduced sRGB image. The stored decode reads the payload and EXIF
 * orientation, asks its callback for a reduction based on the header's long side, then decodes and
 * converts colours. decode_jpeg_scaled supplies that callback from the target side, turns the
 * result upright and resamples it if TurboJPEG's coarse steps missed the wanted size. The first
 * failing step ends the call with its error.
 */
#include "image/jpeg/jpeg_scaled_decode.h"

#include <algorithm>

#include "image/exif/exif_orientation.h"
#include "image/file_bytes.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/jpeg_icc.h"
#include "image/raw/raw_extensions.h"
#include "image/resample.h"

namespace engine {
namespace {

EngineError error_text(std::string text) { return EngineError{std::move(text), {}}; }

}  // namespace

std::expected<StoredScaledJpeg, EngineError> decode_jpeg_file_scaled_stored(
    const std::string& path, const std::function<uint32_t(uint32_t stored_long_side)>& denominator_for) {
  const auto jpeg = read_jpeg_payload(path);
  if (!jpeg) return std::unexpected(jpeg.error());
  const auto orientation = read_exif_orientation(path);
  if (!orientation) return std::unexpected(orientation.error());

  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(error_text(decompressor.error()));
  const auto header = read_jpeg_header(*decompressor, *jpeg);
  if (!header) return std::unexpected(error_text(header.error()));
  // read_jpeg_header succeeds for a lossless frame, so the refusal has to happen here, before a
  // scale is chosen.
  if (header->lossless) return std::unexpected(error_text("无损 JPEG 不可用 TurboJPEG 缩放解码"));

  const uint32_t denominator = denominator_for(std::max(header->width, header->height));
  auto decoded = decode_rgb8_scaled(*decompressor, *jpeg, *header, denominator);
  if (!decoded) {
    if (decoded.error().buffer_mismatch) return std::unexpected(error_text("TurboJPEG RGB 缓冲区与宽高不一致"));
    return std::unexpected(error_text(std::move(decoded.error().text)));
  }
  auto managed = jpeg_icc_to_srgb(std::move(*decoded), *jpeg);
  if (!managed) return std::unexpected(managed.error());
  return StoredScaledJpeg{std::move(*managed), *orientation};
}

std::expected<DecodedImage, EngineError> decode_jpeg_scaled(const std::string& path, uint32_t logical_width,
                                                            uint32_t logical_height, uint32_t target_side) {
  if (is_raw_extension(path)) return std::unexpected(error_text("RAW 不可用 TurboJPEG"));
  // Without this check a target of 0 would pass: scaling_denominator would answer 8 and
  // fit_within_max_side would count it as 1.
  if (target_side == 0) return std::unexpected(error_text("缩放解码的目标边长为 0"));
  auto decoded = decode_jpeg_file_scaled_stored(
      path, [target_side](uint32_t long_side) { return scaling_denominator(long_side, target_side); });
  if (!decoded) return std::unexpected(std::move(decoded.error()));

  // Turning comes before the size comparison because the logical size is the displayed one; a
  // quarter turn swaps the stored sides.
  Rgb8Image upright = decoded->orientation == ExifOrientation::Normal
                          ? std::move(decoded->image)
                          : apply_orientation(decoded->image, decoded->orientation);
  const PixelSize fitted = fit_within_max_side(logical_width, logical_height, target_side);
  // A 4000 × 3000 photo with target 1000 decodes at 1/4 to 1000 × 750 and needs no resampling;
  // with target 900 it decodes to the same size and is resized to 900 × 675.
  if (upright.width != fitted.width || upright.height != fitted.height) {
    upright = resize_rgb8(upright, fitted.width, fitted.height, ResampleFilter::Lanczos3);
  }
  return to_decoded_image(std::move(upright));
}

}  // namespace engine
