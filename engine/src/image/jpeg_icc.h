// Colour management of decoded JPEG pixels: embedded ICC profile, else the EXIF colour space, to sRGB.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The profile joined from the APP2 "ICC_PROFILE" chunks before the start of scan; none when the chunks
// are missing, incomplete, inconsistent or empty.
std::optional<std::vector<uint8_t>> gather_jpeg_icc_profile(std::span<const uint8_t> jpeg);

// The ColorSpace tag (0xA001) of the primary image's EXIF when it is a SHORT with a value; else none.
std::optional<uint16_t> exif_color_space(std::span<const uint8_t> jpeg);

// Converts the pixels in place to sRGB and hands the image back. jpeg: the file's bytes from its start
// marker. Errors: "解析 JPEG ICC profile", "创建色彩转换", "ICC 转换后 RGB 缓冲区无效",
// "构建 Adobe RGB profile: {cause}".
std::expected<Rgb8Image, EngineError> jpeg_icc_to_srgb(Rgb8Image image, std::span<const uint8_t> jpeg);

}  // namespace engine
