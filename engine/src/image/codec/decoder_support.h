// Small pieces the per-format decoders share.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include <fmt/format.h>

#include "image/codec/image_codec.h"

namespace engine::codec {

// A zero-filled image within the allocation limit, or the limit's error prefixed by the format name.
inline std::expected<DecodedImage, std::string> allocate_within(std::string_view format, uint32_t width,
                                                                uint32_t height, PixelLayout layout,
                                                                CodecLimits limits) {
  auto image = allocate_decoded_image(width, height, layout, limits.max_alloc);
  if (!image) return std::unexpected(fmt::format("{}: {}", format, image.error()));
  return image;
}

// Whether count × unit bytes stay within the allocation limit.
inline bool fits_limit(uint64_t count, uint64_t unit, CodecLimits limits) {
  uint64_t bytes = 0;
  return !__builtin_mul_overflow(count, unit, &bytes) && bytes <= limits.max_alloc;
}

inline std::string limit_error(std::string_view format, uint64_t width, uint64_t height, CodecLimits limits) {
  return fmt::format("{}: memory limit exceeded: a {}x{} image is over the limit of {} bytes", format, width, height,
                     limits.max_alloc);
}

}  // namespace engine::codec
