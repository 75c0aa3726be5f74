// Writing an RGBA buffer that the app already holds as an image file, the format following the file's name.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

enum class RgbaFileFormat { jpeg, png };

// ".png" gives PNG; ".jpg", ".jpeg" (any case) and a name without extension give JPEG; any other extension is
// refused with "不支持的预览保存格式: {ext}".
std::expected<RgbaFileFormat, EngineError> rgba_file_format_for_path(const std::string& path);

// Alpha is dropped (no compositing). JPEG is 4:4:4 at the quality (0 read as 1, above 100 as 100); PNG ignores
// the quality. The file is written under a temporary name and renamed over the path, so a failure never leaves
// it half written. Bytes beyond width × height × 4 are ignored. Returns "Saved".
// Errors: "RGBA 数据大小不匹配" (fewer bytes, or the size overflows), the format's refusal (before any work),
// the encoder's errors, "无法保存图像 {path}: {cause}".
// Also the bridge function inpaintSavePreviewRgba.
std::expected<std::string, EngineError> inpaint_save_preview_rgba(const std::vector<uint8_t>& rgba, uint32_t width,
                                                                  uint32_t height, const std::string& output_path,
                                                                  uint32_t quality);

}  // namespace engine
