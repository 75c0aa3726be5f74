// The display bytes of linear working pixels, eight pixels at a time in 256-bit lanes: the plain formulas'
// operations in their order, unfused, so every byte equals the plain loop's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/srgb_byte_table.h"
#include "image/working_rgb.h"

namespace engine {

#if defined(__x86_64__)
// Converts the first pixels of the `n` given as interleaved R, G, B floats, eight at a time, and returns how
// many it did; the caller converts the rest. Each pixel's bytes are written `stride` (3 or 4) bytes after the
// last one's; with 4 the fourth byte is 255.
size_t working_to_display_bytes_avx2(const Matrix3f& to_srgb, const SrgbByteTable& table, const float* rgb,
                                     size_t n, uint8_t* out, size_t stride);
#endif

}  // namespace engine
