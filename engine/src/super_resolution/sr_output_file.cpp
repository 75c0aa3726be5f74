#include "super_resolution/sr_output_file.h"

#include <algorithm>
#include <utility>

#include "image/exif/exif_file_copy.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "image/replace_file.h"
#include "runtime/logging.h"
#include "super_resolution/sr_log.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

constexpr int32_t kSubsampling444 = 0;

std::expected<void, EngineError> write_png(Rgb8Image&& image, const std::string& path) {
  auto encoded = encode_png(to_decoded_image(std::move(image)));
  if (!encoded) return std::unexpected(shared_errors::cannot_save_image(path, encoded.error().text()));
  if (auto written = replace_file_contents(path, *encoded); !written) {
    return std::unexpected(shared_errors::cannot_save_image(path, written.error()));
  }
  return {};
}

std::expected<void, EngineError> write_jpeg(const Rgb8Image& image, const std::string& path, uint32_t quality) {
  const float clamped = static_cast<float>(std::min<uint32_t>(std::max<uint32_t>(quality, 1), 100));
  auto encoded = encode_jpeg_turbo(image, kSubsampling444, clamped);
  if (!encoded) return std::unexpected(std::move(encoded.error()));
  if (auto written = replace_file_contents(path, *encoded); !written) {
    return std::unexpected(shared_errors::cannot_write_file(path, written.error()));
  }
  return {};
}

}  // namespace

std::expected<void, EngineError> write_super_resolution_output(Rgb8Image&& image, OutputImageFormat format,
                                                               const std::string& output_path, uint32_t jpeg_quality) {
  if (format == OutputImageFormat::png) return write_png(std::move(image), output_path);
  return write_jpeg(image, output_path, jpeg_quality);
}

void copy_source_exif(const std::string& input_path, const std::string& output_path, uint32_t width,
                      uint32_t height) {
  if (auto copied = copy_exif_into_jpeg(input_path, output_path, width, height); !copied) {
    log_warn(kSrServiceLog, "写入EXIF元数据失败: {}", copied.error().text());
  }
}

}  // namespace engine
