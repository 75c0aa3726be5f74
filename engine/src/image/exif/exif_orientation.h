// EXIF orientation codes and the transforms that turn stored pixels upright.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The EXIF Orientation tag (0x0112): what turns the stored image into the displayed one.
enum class ExifOrientation : uint8_t {
  Normal = 1,
  MirrorHorizontal = 2,         // mirror left to right
  Rotate180 = 3,
  MirrorVertical = 4,           // mirror top to bottom
  Rotate90CwMirrorHorizontal = 5,
  Rotate90Cw = 6,
  Rotate270CwMirrorHorizontal = 7,
  Rotate270Cw = 8,
};

// Codes 1 to 8 map to themselves; every other value counts as Normal.
ExifOrientation exif_orientation_from_code(uint32_t code);

constexpr uint32_t orientation_code(ExifOrientation orientation) { return static_cast<uint32_t>(orientation); }

// Codes 5 to 8 exchange width and height.
constexpr bool orientation_swaps_dimensions(ExifOrientation orientation) {
  return orientation_code(orientation) >= 5;
}

// A new image of the same layout, turned as the code says (a copy for Normal).
DecodedImage apply_orientation(const DecodedImage& image, ExifOrientation orientation);
Rgb8Image apply_orientation(const Rgb8Image& image, ExifOrientation orientation);

// The orientation stored in a file's EXIF, found by the general codec without decoding pixels.
// Errors: "无法打开图片 {path}: {cause}", "无法识别图片格式 {path}: {cause}", "无法创建解码器 {path}: {cause}".
// A missing or unreadable tag is Normal.
std::expected<ExifOrientation, EngineError> read_exif_orientation(const std::string& path);

}  // namespace engine
