// An exact rectangle of a photo at displayed resolution, through a JPEG region decode where possible.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

struct InpaintRoiDecode {
  // Exactly the requested width × height.
  Rgb8Image image;
  uint32_t x = 0;
  uint32_t y = 0;
  // False after the whole-file fallback.
  bool decoded_from_roi = false;
};

struct RegionRectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The rectangle (displayed pixels) decoded from the MCU-aligned block around it; the whole photo is
// decoded instead wherever the region path cannot be used or its crop or decode fails.
// Errors: "裁切区域尺寸为 0", "解码后图片尺寸为 0", read_image_dimensions', open_image's, and TurboJPEG's texts
// for a decompressor that cannot be made or a cropped header that does not read.
std::expected<InpaintRoiDecode, EngineError> decode_inpaint_roi_jpeg(const std::string& path, uint32_t x, uint32_t y,
                                                                     uint32_t width, uint32_t height);

// `region_image` shows the displayed rectangle `region`; the box (displayed pixels) lies inside it. The
// image is first brought to the region's rounded size, then the box is cut and, when clipped, resized to
// max(1, width) × max(1, height) (triangle filter).
Rgb8Image cut_box_from_region(const Rgb8Image& region_image, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                              RegionRectF region);

}  // namespace engine
