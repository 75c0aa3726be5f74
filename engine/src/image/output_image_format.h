// Which format a photo written by a tool takes from its file name, decided before any work so that a name
// the tool cannot honour fails at once rather than after a long job.
#pragma once

#include <expected>
#include <cstdint>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

enum class OutputImageFormat { jpeg, png };

// The file name's extension with its dot (".png"), in lower case ASCII; empty when it has none.
std::string lowercase_extension(const std::string& path);

// ".png" gives PNG; ".jpg", ".jpeg" (any case) and a name without extension give JPEG; any other extension
// is refused with "不支持的输出图片格式: {ext}，请使用 .jpg、.jpeg 或 .png".
std::expected<OutputImageFormat, EngineError> output_image_format_for_path(const std::string& path);

// The image's file bytes: PNG, or JPEG with 4:4:4 chroma at the quality (0 read as 1, above 100 as 100).
// Consumes the image. Errors: the encoder's.
std::expected<std::vector<uint8_t>, EngineError> encode_output_image(Rgb8Image&& image, OutputImageFormat format,
                                                                     uint32_t quality);

}  // namespace engine
