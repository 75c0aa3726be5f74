/*
 * Saves the enlarged picture by two routes that meet in one writer. A whole image is encoded in
 * one call, while a JPEG that needs no shrinking gets a row encoder, which the caller feeds and
 * then hands back to be finished. Either encode result, good or failed, goes through the same
 * function, which picks the error text by format and replaces the target file. EXIF comes last,
 * since it is copied into the JPEG already on disk.
 */
#include "super_resolution/sr_output_file.h"

#include <algorithm>
#include <utility>

#include "image/exif/exif_file_copy.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/replace_file.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"
#include "super_resolution/sr_log.h"

namespace engine {
namespace {

std::expected<void, EngineError> write_encoded(std::expected<std::vector<uint8_t>, EngineError> encoded,
                                               OutputImageFormat format, const std::string& output_path) {
  const bool png = format == OutputImageFormat::png;
  // An encoding failure leaves before the target is touched, so a file already at that path stays
  // as it was. Only PNG wraps the cause with the path here.
  if (!encoded) {
    if (png) return std::unexpected(shared_errors::cannot_save_image(output_path, encoded.error().text()));
    return std::unexpected(std::move(encoded.error()));
  }
  if (auto written = replace_file_contents(output_path, *encoded); !written) {
    return std::unexpected(png ? shared_errors::cannot_save_image(output_path, written.error())
                               : shared_errors::cannot_write_file(output_path, written.error()));
  }
  return {};
}

}  // namespace

std::expected<void, EngineError> write_super_resolution_output(Rgb8Image&& image, OutputImageFormat format,
                                                               const std::string& output_path, uint32_t jpeg_quality) {
  return write_encoded(encode_output_image(std::move(image), format, jpeg_quality), format, output_path);
}

std::expected<std::optional<JpegRowEncoder>, EngineError> start_row_encoded_output(OutputImageFormat format,
                                                                                   uint32_t width, uint32_t height,
                                                                                   uint32_t jpeg_quality) {
  const PixelSize encoded = jpeg_encoder_size(width, height);
  // An empty optional is a success, not an error: it sends the caller to the whole-image route.
  if (format != OutputImageFormat::jpeg || encoded.width != width || encoded.height != height) return std::nullopt;
  // Clamped while still unsigned, so 4000000000 becomes 100 and not a negative int.
  auto encoder = JpegRowEncoder::start(width, height, static_cast<int>(std::clamp<uint32_t>(jpeg_quality, 1, 100)));
  if (!encoder) return std::unexpected(std::move(encoder.error()));
  return std::optional<JpegRowEncoder>(std::move(*encoder));
}

std::expected<void, EngineError> write_row_encoded_output(JpegRowEncoder& encoder, const std::string& output_path) {
  return write_encoded(encoder.finish(), OutputImageFormat::jpeg, output_path);
}

void copy_source_exif(const std::string& input_path, const std::string& output_path, uint32_t width,
                      uint32_t height) {
  if (auto copied = copy_exif_into_jpeg(input_path, output_path, width, height); !copied) {
    log_warn(kSrServiceLog, "写入EXIF元数据失败: {}", copied.error().text());
  }
}

}  // namespace engine
