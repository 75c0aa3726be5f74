/*
 * Decides the output format from the file name and writes the image in that format. The bytes go
 * to a temporary file beside the target, a JPEG gets its EXIF there, and a rename then puts the
 * finished file in place, so the final name does not show a half-written photo.
 */
#include "face_restoration/restoration_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "face_restoration/perf.h"
#include "image/exif/exif_file_copy.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "image/replace_file.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    // Only A to Z change, independent of the locale; the bytes of UTF-8 characters pass through.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::expected<std::vector<uint8_t>, EngineError> encoded(const Rgb8Image& image, const std::string& output_path,
                                                         const RestoredFileTarget& target, uint32_t jpeg_quality) {
  if (target.format == RestoredFileFormat::jpeg) return encode_jpeg_turbo(image, 0, restored_jpeg_quality(jpeg_quality));
  // image is const, so the conversion gets a copy of its own.
  auto png = encode_png(to_decoded_image(Rgb8Image(image)));
  if (!png) return std::unexpected(shared_errors::cannot_save_image(output_path, png.error().text()));
  return png;
}

// Callers pass the final path, so the message names the file the user asked for and not the
// temporary one.
EngineError write_error(const std::string& path, const RestoredFileTarget& target, std::string_view cause) {
  return target.format == RestoredFileFormat::png ? shared_errors::cannot_save_image(path, cause)
                                                  : shared_errors::cannot_write_file(path, cause);
}

}  // namespace

std::expected<RestoredFileTarget, EngineError> restored_file_target(const std::string& output_path) {
  std::string extension = std::filesystem::path(output_path).extension().string();
  // Drops the leading dot. A name ending in a bare dot is empty after this, and a file called just
  // ".png" has no extension by the filesystem library's rules; both become JPEG.
  if (!extension.empty()) extension.erase(0, 1);
  extension = ascii_lower(std::move(extension));
  if (extension.empty()) return RestoredFileTarget{RestoredFileFormat::jpeg, "jpg"};
  if (extension == "png") return RestoredFileTarget{RestoredFileFormat::png, extension};
  if (extension == "jpg" || extension == "jpeg") return RestoredFileTarget{RestoredFileFormat::jpeg, extension};
  return std::unexpected(EngineError{fmt::format("不支持的输出格式 .{}：请使用 .png、.jpg 或 .jpeg", extension), {}});
}

float restored_jpeg_quality(uint32_t jpeg_quality) {
  // 0 becomes 1 and 250 becomes 100.
  return static_cast<float>(std::min<uint32_t>(std::max<uint32_t>(jpeg_quality, 1), 100));
}

std::expected<void, EngineError> write_restored_file(const Rgb8Image& image, const std::string& input_path,
                                                     const std::string& output_path, const RestoredFileTarget& target,
                                                     uint32_t jpeg_quality) {
  auto bytes = encoded(image, output_path, target, jpeg_quality);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Complete under a temporary name first: a full disk never leaves a truncated photo under the final name.
  const std::string temporary = fmt::format("{}.{}-{}.part", output_path, ::getpid(), ::gettid());
  // Process and thread id in the name keep parallel jobs with the same target apart. Sharing the
  // target's directory lets the rename stay within one file system.
  if (auto written = replace_file_contents(temporary, *bytes); !written)
    return std::unexpected(write_error(output_path, target, written.error()));
  // Done before the rename so that the photo appears with its metadata. A failed copy costs only
  // the EXIF: it is logged and the photo is still delivered.
  if (target.format == RestoredFileFormat::jpeg) {
    if (auto copied = copy_exif_into_jpeg(input_path, temporary, std::nullopt, std::nullopt); !copied)
      log_warn(kFaceRestorationLogModule, "写入EXIF元数据失败: {}", copied.error().text());
  }
  // On POSIX this replaces an existing file in one step.
  if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
    // errno is read before unlink, which may overwrite it.
    const std::string cause = std::system_category().message(errno);
    ::unlink(temporary.c_str());
    return std::unexpected(write_error(output_path, target, cause));
  }
  return {};
}

}  // namespace engine
