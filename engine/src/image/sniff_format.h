// Telling an image format from a file's leading bytes, then from its name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

// Formats the general image codec decodes.
enum class ImageFormat : uint8_t { Png, Jpeg, Gif, Webp, Bmp, Tiff, Avif, OpenExr };

std::string_view image_format_name(ImageFormat format);

// PNG, JPEG (at the start or within the marker search), GIF, BMP, TIFF, WebP by signature; otherwise the
// format the general codec associates with the path's extension; none when nothing matches.
std::optional<ImageFormat> sniff_image_format(std::string_view path, std::span<const uint8_t> bytes);

}  // namespace engine
