// The background of a PSD collage export: the template's preview at the output size.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "image/decoded_image.h"
#include "runtime/engine_error.h"

namespace engine {

// 8-bit RGBA of width × height: the preview decoded by the general codec and, at another size, resampled
// with the Catmull-Rom filter; opaque white without a preview. Errors: the codec's message, the limit.
std::expected<DecodedImage, EngineError> jigsaw_background(const std::vector<uint8_t>& preview_png, uint32_t width,
                                                           uint32_t height);

}  // namespace engine
