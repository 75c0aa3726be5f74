/*
 * Turns an RGBA buffer into an encoded file on disk. The buffer's length and the path's extension
 * are checked first, so a refused call costs no conversion and leaves the disk alone. Then the
 * alpha bytes are dropped, the RGB image goes to the PNG or JPEG encoder, and the encoded bytes
 * replace the target file. Each failure returns at once as an EngineError.
 */
#include "image/save_rgba_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "image/replace_file.h"
#include "image/rgb8_image.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kSaveRgbaLog = "vexilo_ai_native::inpaint";
constexpr int32_t kSubsampling444 = 0;

std::string lower_ascii(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // plain char gives for non-ASCII bytes.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The pixel bytes the image needs, or nothing when they overflow.
std::optional<uint64_t> rgba_byte_count(uint32_t width, uint32_t height) {
  // A row always fits 64 bits, but row × height may not, so the limit is divided instead of
  // multiplying first. Height 0 skips the division and needs 0 bytes.
  const uint64_t row = uint64_t{width} * 4;
  if (height != 0 && row > std::numeric_limits<uint64_t>::max() / height) return std::nullopt;
  return row * height;
}

Rgb8Image rgb_from_rgba(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  Rgb8Image image{width, height, {}};
  // The caller has already checked that rgba holds width × height × 4 bytes; the loop relies on
  // it.
  const size_t pixels = size_t{width} * height;
  image.pixels.resize(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    image.pixels[i * 3] = rgba[i * 4];
    image.pixels[i * 3 + 1] = rgba[i * 4 + 1];
    image.pixels[i * 3 + 2] = rgba[i * 4 + 2];
  }
  return image;
}

std::expected<std::vector<uint8_t>, EngineError> encode_rgba_file(Rgb8Image&& image, RgbaFileFormat format,
                                                                  uint32_t quality) {
  if (format == RgbaFileFormat::png) return encode_png(to_decoded_image(std::move(image)));
  // Only JPEG reads the quality: 0 becomes 1 and 250 becomes 100.
  const float clamped = static_cast<float>(std::min<uint32_t>(std::max<uint32_t>(quality, 1), 100));
  return encode_jpeg_turbo(image, kSubsampling444, clamped);
}

}  // namespace

std::expected<RgbaFileFormat, EngineError> rgba_file_format_for_path(const std::string& path) {
  // The extension keeps its dot, so "a.PNG" gives ".png". A bare ".png" is a name without
  // extension to std::filesystem and is saved as JPEG, while "a." gives "." and is refused.
  const std::string extension = lower_ascii(std::filesystem::path(path).extension().string());
  if (extension == ".png") return RgbaFileFormat::png;
  if (extension.empty() || extension == ".jpg" || extension == ".jpeg") return RgbaFileFormat::jpeg;
  return std::unexpected(EngineError{fmt::format("不支持的预览保存格式: {}", extension), {}});
}

std::expected<std::string, EngineError> inpaint_save_preview_rgba(const std::vector<uint8_t>& rgba, uint32_t width,
                                                                  uint32_t height, const std::string& output_path,
                                                                  uint32_t quality) {
  const std::optional<uint64_t> needed = rgba_byte_count(width, height);
  // Must come before rgb_from_rgba, which indexes the buffer without checks.
  if (!needed || rgba.size() < *needed) return std::unexpected(EngineError{"RGBA 数据大小不匹配", {}});
  const auto format = rgba_file_format_for_path(output_path);
  if (!format) return std::unexpected(format.error());
  auto encoded = encode_rgba_file(rgb_from_rgba(rgba, width, height), *format, quality);
  if (!encoded) return std::unexpected(encoded.error());
  if (auto written = replace_file_contents(output_path, *encoded); !written) {
    return std::unexpected(EngineError{fmt::format("无法保存图像 {}: {}", output_path, written.error()), {}});
  }
  log_info(kSaveRgbaLog, "保存预览为 JPEG: {}", output_path);
  return std::string("Saved");
}

}  // namespace engine
