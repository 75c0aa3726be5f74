/*
 * Picks a square around a face in stored JPEG pixels and decodes just the MCU blocks that cover
 * it. The file is checked first, then the block is sized, tested against the face centre and
 * decoded. A check that rules the region path out gives an empty optional, while a failed read or
 * decode ends the call with its error. The result carries the block's origin, so that positions in
 * the crop can be put back into the photo.
 */
#include "image/jpeg/jpeg_face_roi.h"

#include <algorithm>
#include <cmath>

#include "image/jpeg/jpeg_block_decode.h"
#include "image/jpeg/jpeg_log.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

struct AxisBlock {
  uint32_t start;
  uint32_t length;
};

// One axis of the square [start, start + side) clipped to [0, limit) and widened to the MCU grid.
AxisBlock clip_axis_to_mcu(int64_t start, int64_t side, uint32_t limit, uint32_t mcu) {
  // A start before the picture shortens the square by the part cut off: start -562 with side 3424
  // leaves 2862 pixels from 0.
  const int64_t visible = side + std::min<int64_t>(start, 0);
  const int64_t x0 = std::max<int64_t>(start, 0);
  const int64_t span = std::max<int64_t>(x0 + std::max<int64_t>(visible, 1) <= limit ? visible : limit - x0, 1);
  const int64_t grid_end = (x0 + span + mcu - 1) / mcu * mcu;
  // With an MCU of 16 the end 2862 rounds up to 2864, unless the picture ends sooner.
  const int64_t right = std::min<int64_t>(limit, grid_end);
  const int64_t block_start = x0 - x0 % mcu;
  // A start in the last partial MCU still gets a whole one: limit 1000, start 995 and MCU 16 give
  // block start 992 and length 16, not 8.
  const int64_t length = std::max<int64_t>(mcu, std::max<int64_t>(right - block_start, 0));
  return {saturate_cast<uint32_t>(static_cast<double>(block_start)),
          saturate_cast<uint32_t>(static_cast<double>(length))};
}

// Half-open on both axes. A centre that is not a number fails the comparisons, so the block does
// not hold it.
bool block_holds(const StoredRect& block, float cx, float cy) {
  const float x0 = static_cast<float>(block.x);
  const float y0 = static_cast<float>(block.y);
  return x0 <= cx && cx < x0 + static_cast<float>(block.width) && y0 <= cy &&
         cy < y0 + static_cast<float>(block.height);
}

}  // namespace

StoredRect face_roi_block(uint32_t stored_width, uint32_t stored_height, McuSize mcu, FaceBoxF face) {
  const float fw = std::max(1.0f, face.width);
  const float fh = std::max(1.0f, face.height);
  const float long_side = static_cast<float>(std::max(stored_width, stored_height));
  // A 300 × 400 face in an 8000 × 6000 photo gives 6 × 400 + 1024 = 3424; a 100-pixel face gives
  // 1624 and is raised to 2048. The cap follows the long side, so the square can exceed the short
  // side and is then clipped on that axis.
  const float side = std::min(0.98f * long_side, std::max(2048.0f, 6.0f * std::max(fw, fh) + 1024.0f));
  const int64_t left = saturate_i64(std::floor(face.x + fw / 2 - side / 2));
  const int64_t top = saturate_i64(std::floor(face.y + fh / 2 - side / 2));
  const int64_t length = saturate_i64(std::ceil(side));
  const AxisBlock x = clip_axis_to_mcu(left, length, stored_width, std::max<uint32_t>(mcu.width, 1));
  const AxisBlock y = clip_axis_to_mcu(top, length, stored_height, std::max<uint32_t>(mcu.height, 1));
  return {x.start, y.start, x.length, y.length};
}

std::expected<std::optional<JpegRoiDecode>, EngineError> crop_face_roi_jpeg(const std::string& path,
                                                                            uint32_t logical_width,
                                                                            uint32_t logical_height, FaceBoxF face) {
  const auto payload = read_region_payload(path);
  if (!payload) return std::unexpected(payload.error());
  if (!payload->has_value()) return std::nullopt;
  const std::vector<uint8_t>& jpeg = (*payload)->jpeg;

  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(EngineError{decompressor.error(), {}});
  const auto header = read_jpeg_header(*decompressor, jpeg);
  if (!header) {
    // A start marker found further into the file may be chance bytes, so an unreadable header is
    // an error only when the JPEG starts the file.
    if ((*payload)->at_file_start) return std::unexpected(EngineError{header.error(), {}});
    log_debug(kImageUtilsLogModule, "[ogp] ROI 跳过：文件中的 JPEG 标记不是 JPEG 头 {}", path);
    return std::nullopt;
  }
  if (header->lossless) {
    log_debug(kImageUtilsLogModule, "[ogp] ROI 跳过：无损 JPEG {}", path);
    return std::nullopt;
  }
  const auto mcu = mcu_size(header->subsampling);
  if (!mcu) {
    log_debug(kImageUtilsLogModule, "[ogp] ROI 跳过：未知 JPEG subsamp {}", path);
    return std::nullopt;
  }
  // Only the sizes are compared. A half turn or a mirror leaves them equal, so this does not
  // detect such an orientation.
  if (header->width != logical_width || header->height != logical_height) {
    log_warn(kImageUtilsLogModule, "[ogp] ROI 跳过：JPEG 头 {}x{} 与逻辑尺寸 {}x{} 不一致 {}", header->width,
             header->height, logical_width, logical_height, path);
    return std::nullopt;
  }

  const StoredRect block = face_roi_block(header->width, header->height, *mcu, face);
  // Clipping can leave the centre outside the block when the face box reaches beyond the picture.
  if (!block_holds(block, face.x + face.width / 2, face.y + face.height / 2)) {
    log_debug(kImageUtilsLogModule, "[ogp] ROI：MCU 对齐后裁块不包含人脸中心，跳过");
    return std::nullopt;
  }
  auto image = decode_jpeg_block(jpeg, *header, block, 1);
  if (!image) {
    return std::unexpected(block_decode_error(image.error(), {.crop_failed = "JPEG 无损裁块失败: {}",
                                                              .decode_failed = "ROI 解压失败: {}",
                                                              .buffer_mismatch = "ROI RGB 尺寸不匹配"}));
  }
  log_debug(kImageUtilsLogModule, "[ogp] JPEG ROI 融合解码: {} | crop=({},{} {}x{}) full={}x{} MCU={}x{}", path,
            block.x, block.y, block.width, block.height, logical_width, logical_height, mcu->width, mcu->height);
  return JpegRoiDecode{std::move(*image), block.x, block.y};
}

}  // namespace engine
