// Camera RAW development into the working colour image, and the developed JPEG preview made from it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/working_rgb.h"
#include "runtime/engine_error.h"

namespace engine {

// The development fitted into limit × limit (0 keeps the developed size) as a WorkingRgb.
std::expected<WorkingRgb, EngineError> decode_raw_working_rgb(const std::string& path, uint32_t long_side_limit);

// A 4:2:0 JPEG of the development fitted into limit × limit (0 is taken as 2048), quality clamped to
// 1..100. Fails with "不是相机 RAW 文件" for a path without a camera RAW extension and with
// "暂不支持的 preview_color_space: {n}" for any colour space but 0, both before the file is touched.
std::expected<std::vector<uint8_t>, EngineError> raw_preview_for_color_space(const std::string& path,
                                                                             uint32_t long_side_limit,
                                                                             uint8_t quality,
                                                                             uint32_t preview_color_space);

}  // namespace engine
