#include "super_resolution/sr_output_file.h"

#include <utility>

#include "image/exif/exif_file_copy.h"
#include "image/replace_file.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"
#include "super_resolution/sr_log.h"

namespace engine {

std::expected<void, EngineError> write_super_resolution_output(Rgb8Image&& image, OutputImageFormat format,
                                                               const std::string& output_path, uint32_t jpeg_quality) {
  auto encoded = encode_output_image(std::move(image), format, jpeg_quality);
  const bool png = format == OutputImageFormat::png;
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

void copy_source_exif(const std::string& input_path, const std::string& output_path, uint32_t width,
                      uint32_t height) {
  if (auto copied = copy_exif_into_jpeg(input_path, output_path, width, height); !copied) {
    log_warn(kSrServiceLog, "写入EXIF元数据失败: {}", copied.error().text());
  }
}

}  // namespace engine
