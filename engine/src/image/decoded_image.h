// A decoded image of any pixel layout, owned by whoever holds it.
//
// Rows run top to bottom, pixels left to right, channels interleaved in the order of the layout's name,
// without padding: the samples hold exactly width × height × channel_count(layout) values.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "image/pixel_layout.h"

namespace engine {

// 8-bit and 16-bit samples are unsigned integers, 32-bit samples IEEE floats.
using PixelSamples = std::variant<std::vector<uint8_t>, std::vector<uint16_t>, std::vector<float>>;

struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelLayout layout = PixelLayout::RGB8;
  PixelSamples pixels;
  // The file's data ended before the picture did: the rows past the cut are the decoder's fill (grey),
  // not the photo. Whoever needs the whole photo refuses such an image; a viewer may still show it.
  bool truncated = false;

  uint32_t channels() const { return channel_count(layout); }
  // width × height × channels.
  size_t sample_count() const;

  // The samples of the matching type; std::bad_variant_access when the layout has another type.
  std::vector<uint8_t>& u8() { return std::get<std::vector<uint8_t>>(pixels); }
  const std::vector<uint8_t>& u8() const { return std::get<std::vector<uint8_t>>(pixels); }
  std::vector<uint16_t>& u16() { return std::get<std::vector<uint16_t>>(pixels); }
  const std::vector<uint16_t>& u16() const { return std::get<std::vector<uint16_t>>(pixels); }
  std::vector<float>& f32() { return std::get<std::vector<float>>(pixels); }
  const std::vector<float>& f32() const { return std::get<std::vector<float>>(pixels); }

  // Whether the sample vector has the layout's type and exactly sample_count() values.
  bool is_consistent() const;
};

// width × height × channels of the layout, or an error when it does not fit a size_t.
std::expected<size_t, std::string> checked_sample_count(uint32_t width, uint32_t height, PixelLayout layout);

// A zero-filled image of the given size and layout. Fails, without allocating, when the sample count
// overflows or its bytes exceed max_bytes.
std::expected<DecodedImage, std::string> allocate_decoded_image(uint32_t width, uint32_t height, PixelLayout layout,
                                                                uint64_t max_bytes = UINT64_MAX);

}  // namespace engine
