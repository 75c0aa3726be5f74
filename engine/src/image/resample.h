// The engine's one resampler: separable convolution with normalised weights.
//
// Each output sample is the weighted sum of the input samples under the filter, centred on the output
// pixel's centre mapped into the input. On reduction the filter's support is widened by the scale
// factor, so every input pixel contributes. The vertical pass runs first into a float buffer, then the
// horizontal pass; integer results are rounded half away from zero and clamped to the sample range.
// Channels, alpha included, are filtered independently.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "image/decoded_image.h"
#include "image/rgb8_image.h"

namespace engine {

enum class ResampleFilter : uint8_t {
  Nearest,     // support 0.5: picks the covering pixel (also widened on reduction: a box average)
  Triangle,    // support 1: bilinear
  CatmullRom,  // support 2: cubic with B = 0, C = 0.5
  Lanczos3,    // support 3: windowed sinc
};

// One axis of a resize: for each output position, the first input index and the normalised weights of the
// inputs from there, exactly as the resampler applies them.
struct ResampleTaps {
  std::vector<uint32_t> first;
  std::vector<uint32_t> offset;  // into weights, one more entry than outputs
  std::vector<float> weights;
};
ResampleTaps compute_resample_taps(uint32_t in_size, uint32_t out_size, ResampleFilter filter);

// Interleaved samples of width × height pixels with `channels` channels; the result has
// new_width × new_height × channels samples. An empty target size gives an empty result.
// std::invalid_argument when the input does not hold width × height × channels samples.
std::vector<uint8_t> resample_u8(std::span<const uint8_t> samples, uint32_t width, uint32_t height, uint32_t channels,
                                 uint32_t new_width, uint32_t new_height, ResampleFilter filter);
std::vector<uint16_t> resample_u16(std::span<const uint16_t> samples, uint32_t width, uint32_t height,
                                   uint32_t channels, uint32_t new_width, uint32_t new_height, ResampleFilter filter);
// Float samples are not clamped.
std::vector<float> resample_f32(std::span<const float> samples, uint32_t width, uint32_t height, uint32_t channels,
                                uint32_t new_width, uint32_t new_height, ResampleFilter filter);
// Byte samples resampled into floats on the byte scale (0..255, not clamped, not rounded).
std::vector<float> resample_u8_to_f32(std::span<const uint8_t> samples, uint32_t width, uint32_t height,
                                      uint32_t channels, uint32_t new_width, uint32_t new_height,
                                      ResampleFilter filter);

// The rows of resample_u8_to_f32's result, each handed over once as soon as it is done: take_row(y, row)
// with new_width × channels floats, valid during the call only. Rows come from several threads at once, in
// no fixed order. Nothing is taken when a size is empty.
using ResampledRowTaker = std::function<void(uint32_t y, std::span<const float> row)>;
void resample_u8_to_f32_rows(std::span<const uint8_t> samples, uint32_t width, uint32_t height, uint32_t channels,
                             uint32_t new_width, uint32_t new_height, ResampleFilter filter,
                             const ResampledRowTaker& take_row);

// The rows resample_u8_to_f32_rows gives for the width × height rectangle at (x, y) of an 8-bit RGB image, bit for
// bit, without the rectangle being cut out first: new_width × 3 floats a row, handed over as above.
// std::invalid_argument when the rectangle leaves the image.
void resample_rgb8_region_to_f32_rows(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width,
                                      uint32_t height, uint32_t new_width, uint32_t new_height, ResampleFilter filter,
                                      const ResampledRowTaker& take_row);

// The rows resample_f32 gives for the RGBA floats that an 8-bit RGB image converts into (byte / 255, alpha
// 1), bit for bit, without that float image being made: new_width × 4 floats a row, handed over as above.
void resample_rgb8_as_rgba_f32_rows(const Rgb8Image& image, uint32_t new_width, uint32_t new_height,
                                    ResampleFilter filter, const ResampledRowTaker& take_row);

// Exactly new_width × new_height, the layout kept.
DecodedImage resize_image(const DecodedImage& image, uint32_t new_width, uint32_t new_height, ResampleFilter filter);
Rgb8Image resize_rgb8(const Rgb8Image& image, uint32_t new_width, uint32_t new_height, ResampleFilter filter);
// resize_rgb8 of the width × height rectangle at (x, y), bit for bit, without the rectangle being cut out
// first. std::invalid_argument when it leaves the image.
Rgb8Image resize_rgb8_region(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                             uint32_t new_width, uint32_t new_height, ResampleFilter filter);

}  // namespace engine
