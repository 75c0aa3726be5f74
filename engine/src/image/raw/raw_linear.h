// The linear-light side of RAW development: decoding LibRaw's 16-bit output, the fitting rule and the
// final resize of the developed floats.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

// Linear ProPhoto R, G, B interleaved, row-major, width × height × 3 values in 0..1.
struct LinearRgbF32 {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> data;
};

struct FittedSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const FittedSize&) const = default;
};

// w × h fitted into bw × bh keeping the aspect, never enlarged; sides rounded half away from zero and at
// least 1.
FittedSize raw_fit_size(uint32_t w, uint32_t h, uint32_t bw, uint32_t bh);

// Whether LibRaw's half-size mode still covers the size that the bounds (0: none) ask of a sensor of
// width × height, so the full-resolution mosaic need not be interpolated.
bool raw_half_size_covers(uint32_t width, uint32_t height, uint32_t max_width, uint32_t max_height);

// The sRGB decoding curve on 16-bit samples, in single precision.
std::vector<float> srgb16_to_linear_f32(std::span<const uint16_t> samples);

// The first width × height × 3 floats fitted into the bounds (0: none on that side) with a triangle
// filter and clamped to 0..1; unchanged when they already fit. Fails with "RAW 线性尺寸溢出" or
// "RAW 线性缓冲长度不符: {have} 期望 {want}".
std::expected<LinearRgbF32, EngineError> raw_to_linear_f32_resized(uint32_t width, uint32_t height,
                                                                   std::span<const float> data, uint32_t max_width,
                                                                   uint32_t max_height);

}  // namespace engine
