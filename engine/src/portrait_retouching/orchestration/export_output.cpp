/*
 * Decides the name and format of an exported photo and writes it. export_target picks the format
 * from the extension, path_sparing_input moves a path off the input file, and write_export encodes
 * the whole picture in memory before replace_file_contents touches the disk. The functions share
 * no state, so the caller has to pass the result of one on to the next.
 */
#include "portrait_retouching/orchestration/export_output.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "image/jpeg/jfif_density.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "image/raw/raw_extensions.h"
#include "image/replace_file.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

constexpr int32_t kExportSubsampling = 0;  // 4:4:4

std::string lower_ascii_extension(std::string_view text) {
  std::string lowered(text);
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char can hold in a non-ASCII name.
  std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// The comparison of normalised paths needs no file on disk, so it also works before the files
// exist. After that, equal device and inode numbers reveal the same file behind a symbolic link, a
// hard link or a relative path. If either file cannot be examined, they count as different.
bool names_same_file(const std::string& a, const std::string& b) {
  if (std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal()) return true;
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool export_path_taken(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link whose target is gone still counts as taken.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

ExportTarget export_target(const std::string& output_path) {
  const auto extension = path_extension(output_path);
  if (extension && lower_ascii_extension(*extension) == "png") return ExportTarget{output_path, true};
  if (!is_raw_extension(output_path)) return ExportTarget{output_path, false};
  std::string renamed = std::filesystem::path(output_path).replace_extension("jpg").string();
  log_info(kRetouchLogModule, "导出路径 RAW→JPEG: {} -> {}", output_path, renamed);
  return ExportTarget{std::move(renamed), false};
}

std::string path_sparing_input(const std::string& path, const std::string& input_path) {
  if (!names_same_file(path, input_path)) return path;
  const std::filesystem::path original(path);
  // Only the last extension is split off: for "a/b.c.jpg" the stem is "a/b.c" and the first
  // candidate "a/b.c_2.jpg". If that exists, "a/b.c_3.jpg" is tried next.
  const std::string stem = (original.parent_path() / original.stem()).string();
  const std::string extension = original.extension().string();
  for (uint32_t n = 2;; ++n) {
    std::string candidate = fmt::format("{}_{}{}", stem, n, extension);
    if (!export_path_taken(candidate)) return candidate;
  }
}

int export_jpeg_quality(uint32_t quality) {
  if (quality == 0) return 1;
  // The limit is applied while the value is still unsigned, so a huge quality becomes 100 and
  // cannot turn negative in the cast.
  return static_cast<int>(std::min<uint32_t>(quality, 100));
}

std::expected<void, EngineError> write_export(const Rgb8Image& image, const ExportTarget& target, uint32_t quality,
                                              const std::optional<PrintResolution>& resolution) {
  // The PNG branch ignores quality and hands the resolution to the encoder, whereas the JPEG
  // branch patches it into the encoded bytes.
  if (target.png) {
    auto png = encode_png(to_decoded_image(Rgb8Image(image)), resolution);
    if (!png) return std::unexpected(shared_errors::cannot_save_image(target.path, png.error().text()));
    auto written = replace_file_contents(target.path, *png);
    if (!written) return std::unexpected(shared_errors::cannot_save_image(target.path, written.error()));
    return {};
  }
  auto jpeg = encode_jpeg_turbo(image, kExportSubsampling, static_cast<float>(export_jpeg_quality(quality)));
  if (!jpeg) return std::unexpected(std::move(jpeg.error()));
  if (resolution) {
    // Runs before the write, so a failure here returns with the target file untouched.
    if (auto stated = write_jfif_density(*jpeg, jfif_density(*resolution)); !stated)
      return std::unexpected(std::move(stated.error()));
  }
  auto written = replace_file_contents(target.path, *jpeg);
  if (!written) return std::unexpected(shared_errors::cannot_write_file(target.path, written.error()));
  return {};
}

}  // namespace engine
