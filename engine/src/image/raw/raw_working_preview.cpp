/*
 * Builds a preview JPEG in memory from a camera RAW file. The file is developed to linear ProPhoto
 * floats within the size limit, converted to the working RGB form, reduced to 8 bits and encoded.
 * Development errors are passed on unchanged, while the conversion steps report plain text that is
 * wrapped in an EngineError here.
 */
#include "image/raw/raw_working_preview.h"

#include <algorithm>

#include <fmt/format.h>

#include "image/jpeg/jpeg_encode.h"
#include "image/raw/raw_develop.h"
#include "image/raw/raw_extensions.h"

namespace engine {
namespace {

constexpr uint32_t kDefaultPreviewSide = 2048;

EngineError working_preview_error(std::string message) { return EngineError{std::move(message), {}}; }

}  // namespace

std::expected<WorkingRgb, EngineError> decode_raw_working_rgb(const std::string& path, uint32_t long_side_limit) {
  // Using one limit for both sides bounds the longer one: 6000 × 4000 with 2048 becomes 2048 ×
  // 1365. A limit of 0 leaves both sides unbounded.
  const auto linear = develop_raw_linear_f32(path, long_side_limit, long_side_limit);
  if (!linear) return std::unexpected(linear.error());
  auto working = working_rgb_from_linear_prophoto(linear->width, linear->height, linear->data);
  if (!working) return std::unexpected(working_preview_error(std::move(working.error())));
  return std::move(*working);
}

std::expected<std::vector<uint8_t>, EngineError> raw_preview_for_color_space(const std::string& path,
                                                                             uint32_t long_side_limit,
                                                                             uint8_t quality,
                                                                             uint32_t preview_color_space) {
  if (!is_raw_extension(path)) return std::unexpected(working_preview_error("不是相机 RAW 文件"));
  if (preview_color_space != 0) {
    return std::unexpected(working_preview_error(fmt::format("暂不支持的 preview_color_space: {}", preview_color_space)));
  }
  // Zero is replaced here because the decoder would take it as no bound and develop at full size.
  const auto working = decode_raw_working_rgb(path, long_side_limit == 0 ? kDefaultPreviewSide : long_side_limit);
  if (!working) return std::unexpected(working.error());
  const auto rgb = working_rgb_to_rgb8(*working);
  if (!rgb) return std::unexpected(working_preview_error(rgb.error()));
  return encode_jpeg_turbo(*rgb, 2, static_cast<float>(std::clamp<uint8_t>(quality, 1, 100)));
}

}  // namespace engine
