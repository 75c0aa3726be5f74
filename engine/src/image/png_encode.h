// PNG encoding of a decoded image through libspng.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "image/decoded_image.h"
#include "image/print_resolution.h"
#include "runtime/engine_error.h"

namespace engine {

// Grey, grey-alpha, RGB and RGBA images of 8 or 16 bits keep their layout; float images are written as
// 8-bit RGB. Fast deflate with adaptive row filters. A resolution is stated in a pHYs chunk, per metre.
// Errors: "PNG 编码失败: {cause}".
std::expected<std::vector<uint8_t>, EngineError> encode_png(const DecodedImage& image,
                                                            const std::optional<PrintResolution>& resolution = {});

}  // namespace engine
