/*
 * Maps an output path to a format and, later, finished pixels to file bytes in that format. The
 * choice reads nothing but the path text, so it needs neither the image nor an existing file.
 */
#include "image/output_image_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "image/jpeg/jpeg_encode.h"
#include "image/png_encode.h"

namespace engine {

std::string lowercase_extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // non-ASCII bytes of a name can be where char is signed.
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::expected<OutputImageFormat, EngineError> output_image_format_for_path(const std::string& path) {
  // A file named just ".png" has no extension for std::filesystem and gives JPEG, while "photo."
  // has the extension "." and is refused.
  const std::string extension = lowercase_extension(path);
  if (extension == ".png") return OutputImageFormat::png;
  if (extension.empty() || extension == ".jpg" || extension == ".jpeg") return OutputImageFormat::jpeg;
  return std::unexpected(
      EngineError{fmt::format("不支持的输出图片格式: {}，请使用 .jpg、.jpeg 或 .png", extension), {}});
}

std::expected<std::vector<uint8_t>, EngineError> encode_output_image(Rgb8Image&& image, OutputImageFormat format,
                                                                     uint32_t quality) {
  constexpr int32_t kSubsampling444 = 0;
  // PNG is lossless, so the quality has no effect on this branch.
  if (format == OutputImageFormat::png) return encode_png(to_decoded_image(std::move(image)));
  const float clamped = static_cast<float>(std::min<uint32_t>(std::max<uint32_t>(quality, 1), 100));
  return encode_jpeg_turbo(image, kSubsampling444, clamped);
}

}  // namespace engine
