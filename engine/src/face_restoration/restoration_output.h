// The restored photo's file: its format follows its name, and it appears under that name only complete.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

enum class RestoredFileFormat { png, jpeg };

struct RestoredFileTarget {
  RestoredFileFormat format = RestoredFileFormat::jpeg;
  std::string extension;  // lower case, "jpg" when the name has none
};

// .png gives PNG; .jpg, .jpeg or no extension give JPEG (any case). Any other extension fails with
// "不支持的输出格式 .{ext}：请使用 .png、.jpg 或 .jpeg".
std::expected<RestoredFileTarget, EngineError> restored_file_target(const std::string& output_path);

// The JPEG quality of the job: 0 counts as 1, above 100 as 100.
float restored_jpeg_quality(uint32_t jpeg_quality);

// Encodes the image, writes it under a temporary name beside output_path, copies input_path's EXIF block
// into a JPEG there (a failed copy is only a warning) and renames it over output_path. Errors:
// "无法保存图像 {}: {}" (PNG), the JPEG encoder's text, "无法写入文件 {}: {}" (JPEG); output_path is
// untouched by a failure.
std::expected<void, EngineError> write_restored_file(const Rgb8Image& image, const std::string& input_path,
                                                     const std::string& output_path, const RestoredFileTarget& target,
                                                     uint32_t jpeg_quality);

}  // namespace engine
