// The engine's JPEG encoder over TurboJPEG, and its variant that states a print density.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "image/jpeg/jpeg_size_rules.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// TurboJPEG's largest side; larger images are shrunk to fit before encoding.
inline constexpr uint32_t kJpegMaxSide = 65500;

// The size an image of width × height is encoded at: floor of both sides × 65500 / long side when the long
// side is larger (each at least 1), else unchanged.
PixelSize jpeg_encoder_size(uint32_t width, uint32_t height);

// subsampling: TurboJPEG's code (0 4:4:4, 1 4:2:2, 2 4:2:0, 3 grey, 4 4:4:0, 5 4:1:1). quality is clamped
// to 1…100 and rounded; a quality that is not a number is refused. Huffman tables are not optimised.
// Errors: "JPEG 压缩器初始化失败: {}", "JPEG 参数设置失败: {}", "JPEG 压缩失败: {}".
std::expected<std::vector<uint8_t>, EngineError> encode_jpeg_turbo(const Rgb8Image& image, int32_t subsampling,
                                                                   float quality);

// The subsampling for an encode at `quality`: at full quality (100 after rounding) none, since that is
// asked for where colour must survive another decode (a bake's work base, a full-quality export) and 4:2:0
// would wash out small coloured details; below it the caller's `reduced` code.
int32_t jpeg_subsampling_at_quality(float quality, int32_t reduced);

// 4:4:4 at the quality, with `dpi` dots per inch (its low 16 bits) in the JFIF header.
// Errors: those of encode_jpeg_turbo, "无效的 JPEG 数据", "JPEG 中未找到 JFIF APP0 段".
std::expected<std::vector<uint8_t>, EngineError> encode_jpeg_with_dpi(const Rgb8Image& image, uint32_t dpi,
                                                                      float quality);

// Writes the density into the first JFIF APP0 segment before the scan.
std::expected<void, EngineError> set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi);

}  // namespace engine
