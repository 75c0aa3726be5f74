#include "live_portrait/image_file_write.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "image/decoded_image.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"
#include "image/replace_file.h"
#include "image/rgb8_image.h"

namespace engine {
namespace {

constexpr int32_t kImageFileJpegSubsampling = 0;  // 4:4:4
constexpr float kImageFileJpegQuality = 95.0f;

enum class ImageFileFormat : uint8_t { Png, Jpeg };

std::optional<ImageFileFormat> image_file_format(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return ImageFileFormat::Png;
  if (ext == ".jpg" || ext == ".jpeg") return ImageFileFormat::Jpeg;
  return std::nullopt;
}

bool is_8bit_layout(PixelLayout layout) {
  return layout == PixelLayout::L8 || layout == PixelLayout::LA8 || layout == PixelLayout::RGB8 ||
         layout == PixelLayout::RGBA8;
}

std::expected<std::vector<uint8_t>, EngineError> encode_image_file(ImageFileFormat format, DecodedImage image) {
  if (format == ImageFileFormat::Png) return encode_png(image);
  return encode_jpeg_turbo(to_rgb8(std::move(image)), kImageFileJpegSubsampling, kImageFileJpegQuality);
}

// Written beside and renamed, so a failed write never leaves a partial file at the path.
std::expected<void, EngineError> write_file_bytes(const std::string& path, std::span<const uint8_t> bytes) {
  auto written = replace_file_contents(path, bytes);
  if (!written) return std::unexpected(EngineError{std::move(written.error()), {}});
  return {};
}

}  // namespace

std::expected<void, EngineError> write_image_file(const std::string& path, std::span<const uint8_t> pixels,
                                                  uint32_t width, uint32_t height, PixelLayout layout) {
  const auto format = image_file_format(path);
  if (!format) return std::unexpected(EngineError{fmt::format("unsupported image file extension: {}", path), {}});
  if (!is_8bit_layout(layout)) return std::unexpected(EngineError{"unsupported pixel layout for an image file", {}});
  const auto count = checked_sample_count(width, height, layout);
  if (!count || *count != pixels.size()) {
    return std::unexpected(EngineError{fmt::format("pixel buffer does not match {}x{}", width, height), {}});
  }
  auto encoded = encode_image_file(
      *format, DecodedImage{width, height, layout, std::vector<uint8_t>(pixels.begin(), pixels.end())});
  if (!encoded) return std::unexpected(std::move(encoded.error()));
  return write_file_bytes(path, *encoded);
}

std::expected<void, EngineError> write_png_file(const std::string& path, uint32_t width, uint32_t height,
                                                std::span<const uint8_t> rgba) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return std::unexpected(EngineError{ec.message(), {}});
  }
  const auto needed = checked_sample_count(width, height, PixelLayout::RGBA8);
  if (!needed || rgba.size() < *needed) {
    return std::unexpected(EngineError{fmt::format("invalid rgba size {}x{}", width, height), {}});
  }
  auto written = write_image_file(path, rgba.first(*needed), width, height, PixelLayout::RGBA8);
  if (!written) return std::unexpected(EngineError{fmt::format("write png {}: {}", path, written.error().message), {}});
  return {};
}

}  // namespace engine
