// PNG output of the compression tool: the prepared image as PNG, shrunk step by step while a target size
// is given and not met.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "image/decoded_image.h"
#include "image/print_resolution.h"
#include "runtime/engine_error.h"

namespace engine::compress {

// The PNG is re-encoded at most this many times on the way down to a target.
inline constexpr int kMaxPngShrinkSteps = 48;
// No image is shrunk whose longest side is this or smaller.
inline constexpr uint32_t kMinPngShrinkSide = 32;

struct PngOutput {
  std::vector<uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Each step makes the image 8 % smaller (8-bit RGB, triangle filter) and encodes it again. The layout is
// kept when no step runs; the resolution, when given, is stated in every encoding. Errors: those of the PNG
// encoder.
std::expected<PngOutput, EngineError> encode_png_towards(DecodedImage image, uint64_t target_bytes,
                                                        const std::optional<PrintResolution>& resolution);

}  // namespace engine::compress
