// Writing a fused group photo as the export's JPEG, and putting a fused region back into its full photo.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "image/jpeg/jpeg_size_rules.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The size an export of width × height is written at: a side above `max_long_side` brings the long side to
// it, the other side scaled by integer division (at least 1).
PixelSize export_jpeg_size(uint32_t width, uint32_t height, std::optional<uint32_t> max_long_side);

// Lanczos-3 down to export_jpeg_size, JPEG 4:4:4 at the quality (within 1..100), written beside the output
// and renamed over it, then the EXIF block of `exif_source_path` copied in (a failure there is only logged).
// "ok", or the encoder's or the write's error.
std::expected<std::string, EngineError> save_export_jpeg(const Rgb8Image& image, const std::string& output_path,
                                                         std::optional<uint32_t> max_long_side, uint32_t jpeg_quality,
                                                         const std::string& exif_source_path);

// Copies the region into the full image with its top-left corner at (x, y). Error "OGP 贴回失败: {cause}"
// when it does not fit.
std::expected<void, EngineError> paste_roi_back(Rgb8Image& full, const Rgb8Image& region, uint32_t x, uint32_t y);

}  // namespace engine
