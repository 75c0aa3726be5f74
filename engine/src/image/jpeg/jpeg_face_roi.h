// The block around one face of a very large upright JPEG, decoded without decoding the whole photo.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "image/jpeg/jpeg_turbo_core.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

struct FaceBoxF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

struct JpegRoiDecode {
  Rgb8Image image;
  // Stored coordinates of the block's top-left pixel.
  uint32_t origin_x = 0;
  uint32_t origin_y = 0;
};

// The MCU-aligned block of the square around the face (side min(0.98 × long side, max(2048, 6 × face side
// + 1024))), clipped to the W × H picture.
StoredRect face_roi_block(uint32_t stored_width, uint32_t stored_height, McuSize mcu, FaceBoxF face);

// Nothing when a region decode does not apply (camera RAW or not a JPEG, lossless, unknown subsampling,
// header size other than the logical size, face centre outside the aligned block): the caller then decodes
// the whole photo. The EXIF orientation is not read: callers use this for upright files only.
// Errors: the file read, TurboJPEG's texts, "JPEG 无损裁块失败: {}", "ROI 解压失败: {}", "ROI RGB 尺寸不匹配".
std::expected<std::optional<JpegRoiDecode>, EngineError> crop_face_roi_jpeg(const std::string& path,
                                                                            uint32_t logical_width,
                                                                            uint32_t logical_height, FaceBoxF face);

}  // namespace engine
