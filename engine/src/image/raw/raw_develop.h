// Camera RAW development with LibRaw: full size to an 8-bit sRGB JPEG file, or fitted into a size as
// linear ProPhoto floats.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "bridge/records/image_tools.h"
#include "image/raw/raw_linear.h"
#include "runtime/engine_error.h"

namespace engine {

// Develops a file with a camera RAW extension at full size and writes it as a 4:2:0 JPEG (quality 0 is
// taken as 1, above 100 as 100), creating missing parent folders. Answers the developed size.
std::expected<bridge::ImageDimensions, EngineError> develop_raw_to_jpeg(const std::string& raw_path,
                                                                        const std::string& output_path,
                                                                        uint8_t quality);

// Develops any file LibRaw reads to linear ProPhoto floats fitted into max_width × max_height (0: no bound
// on that side), in LibRaw's half-size mode when that still covers the fitted size.
std::expected<LinearRgbF32, EngineError> develop_raw_linear_f32(const std::string& path, uint32_t max_width,
                                                                uint32_t max_height);

}  // namespace engine
