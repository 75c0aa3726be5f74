// Cover thumbnails: the centre of a photo cut to an aspect ratio, shrunk to a maximum side, as JPEG.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/decoded_image.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "runtime/engine_error.h"

namespace engine {

// A rectangle in displayed pixels (orientation applied).
using DisplayCrop = PixelRect;

// The largest centred rectangle of the aspect (sides of 0 count as 1) inside width × height (both > 0).
DisplayCrop centre_crop_to_aspect(uint32_t width, uint32_t height, uint32_t aspect_width, uint32_t aspect_height);

// Resizes the image (Lanczos3, stretching when its aspect differs) to fit_within_max_side(width, height,
// max_side) and encodes it 4:2:0 at the quality.
std::expected<std::vector<uint8_t>, EngineError> resize_fit_and_encode_jpeg(DecodedImage image, uint32_t width,
                                                                            uint32_t height, uint32_t max_side,
                                                                            uint8_t quality);

// The long side that the whole-file fallback decodes to, so that the crop keeps max_side pixels.
uint32_t thumbnail_fallback_target(uint32_t logical_width, uint32_t logical_height, const DisplayCrop& crop,
                                   uint32_t max_side);

// The crop (displayed pixels of a logical_width × logical_height photo) on an image decoded at another size.
DisplayCrop scale_crop_to_decoded(const DisplayCrop& crop, uint32_t logical_width, uint32_t logical_height,
                                  uint32_t decoded_width, uint32_t decoded_height);

// JPEG bytes of the centre crop of the photo at `path`, its long side at most max_side. A JPEG file is
// decoded only in the MCU block around the crop, at the smallest DCT scale that keeps max_side; other
// files and the cases the block cannot serve go through decode_jpeg_downscaled.
// Errors: "invalid image dimensions", "缩略图边长为 0", "JPEG 中心裁块失败: {}", "列表封面 ROI 解压失败: {}",
// "列表封面 ROI RGB 尺寸不匹配", and those of the steps it calls.
std::expected<std::vector<uint8_t>, EngineError> generate_center_crop_thumbnail(const std::string& path,
                                                                                uint32_t aspect_width,
                                                                                uint32_t aspect_height,
                                                                                uint32_t max_side, uint8_t quality);

}  // namespace engine
