#include "image/output_image_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/format.h>

namespace engine {

std::expected<OutputImageFormat, EngineError> output_image_format_for_path(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png") return OutputImageFormat::png;
  if (extension.empty() || extension == ".jpg" || extension == ".jpeg") return OutputImageFormat::jpeg;
  return std::unexpected(
      EngineError{fmt::format("不支持的输出图片格式: {}，请使用 .jpg、.jpeg 或 .png", extension), {}});
}

}  // namespace engine
