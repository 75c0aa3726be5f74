// Decoding a JPEG file reduced by TurboJPEG's DCT scaling (1/2, 1/4, 1/8) to a requested long side.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "image/decoded_image.h"
#include "image/exif/exif_orientation.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// A JPEG file decoded at a TurboJPEG reduction and converted to sRGB, still in its stored orientation.
struct StoredScaledJpeg {
  Rgb8Image image;
  ExifOrientation orientation = ExifOrientation::Normal;
};

// Reads the file's JPEG payload and EXIF orientation, decodes at 1/denominator_for(stored long side) and
// converts to sRGB; turning it upright is left to the caller. Errors: "无损 JPEG 不可用 TurboJPEG 缩放解码",
// "TurboJPEG RGB 缓冲区与宽高不一致", TurboJPEG's texts, and those of the file read, orientation and colour steps.
std::expected<StoredScaledJpeg, EngineError> decode_jpeg_file_scaled_stored(
    const std::string& path, const std::function<uint32_t(uint32_t stored_long_side)>& denominator_for);

// logical_width × logical_height: the file's displayed size (read_image_dimensions). Decodes at the
// largest reduction that keeps the long side at least target_side, converts to sRGB, applies the EXIF
// orientation and resizes (Lanczos3) to exactly fit_within_max_side(logical size, target_side). RGB8.
// Errors: "RAW 不可用 TurboJPEG", "无损 JPEG 不可用 TurboJPEG 缩放解码", "TurboJPEG RGB 缓冲区与宽高不一致",
// "缩放解码的目标边长为 0", TurboJPEG's texts, and those of the file read, orientation and colour steps.
std::expected<DecodedImage, EngineError> decode_jpeg_scaled(const std::string& path, uint32_t logical_width,
                                                            uint32_t logical_height, uint32_t target_side);

}  // namespace engine
