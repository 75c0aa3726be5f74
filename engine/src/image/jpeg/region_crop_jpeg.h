// The user's box selection on a photo, cut and written as a JPEG file.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "bridge/records/image_tools.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "runtime/engine_error.h"

namespace engine {

// The selection (displayed pixels, floats) as whole pixels inside a logical_width × logical_height photo:
// it starts within the photo and keeps its size where the photo allows (it moves, it does not shrink).
PixelRect selection_to_pixels(float x, float y, float width, float height, uint32_t logical_width,
                              uint32_t logical_height);

// Writes the selection as a 4:2:0 JPEG to output_path (creating its folder) and answers the area of the
// photo the JPEG shows with the JPEG's size. A JPEG source is decoded only in the MCU block around the
// selection (halved or more only when the block's long side reaches 16383), so the area may be larger
// than the selection and the JPEG smaller than the area.
// Errors: "裁切宽高无效", "图片尺寸无效", "JPEG 框选裁块失败: {}", "框选 ROI 解压失败: {}",
// "框选 ROI RGB 尺寸不匹配", "解码后图片尺寸为 0", the system's text of a failed write, and those of the steps
// it calls.
std::expected<bridge::GprCropRegionJpegResult, EngineError> crop_image_region_to_jpeg(const std::string& path, float x,
                                                                                      float y, float width,
                                                                                      float height,
                                                                                      const std::string& output_path,
                                                                                      uint8_t quality);

}  // namespace engine
