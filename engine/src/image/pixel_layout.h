// The pixel layouts a decoded image can have: channel set and sample type.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// A new layout needs a case in channel_count, sample_type and layout_name, and a term in has_alpha
// if it carries alpha. Without them it falls to the defaults: 0 channels, U8, "?" and no alpha.
enum class PixelLayout : uint8_t {
  L8,
  LA8,
  RGB8,
  RGBA8,
  L16,
  LA16,
  RGB16,
  RGBA16,
  RGB32F,
  RGBA32F,
};

enum class SampleType : uint8_t { U8, U16, F32 };

// Samples per pixel with alpha included, which makes it the step from one interleaved pixel to the
// next.
constexpr uint32_t channel_count(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::L8:
    case PixelLayout::L16:
      return 1;
    case PixelLayout::LA8:
    case PixelLayout::LA16:
      return 2;
    case PixelLayout::RGB8:
    case PixelLayout::RGB16:
    case PixelLayout::RGB32F:
      return 3;
    case PixelLayout::RGBA8:
    case PixelLayout::RGBA16:
    case PixelLayout::RGBA32F:
      return 4;
  }
  return 0;
}

// Width of one sample whatever the channels; float exists only for RGB and RGBA, so grey is 8 or
// 16 bits.
constexpr SampleType sample_type(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::L8:
    case PixelLayout::LA8:
    case PixelLayout::RGB8:
    case PixelLayout::RGBA8:
      return SampleType::U8;
    case PixelLayout::L16:
    case PixelLayout::LA16:
    case PixelLayout::RGB16:
    case PixelLayout::RGBA16:
      return SampleType::U16;
    case PixelLayout::RGB32F:
    case PixelLayout::RGBA32F:
      return SampleType::F32;
  }
  return SampleType::U8;
}

// Grey-alpha and RGBA layouts: the last channel is alpha.
constexpr bool has_alpha(PixelLayout layout) {
  return layout == PixelLayout::LA8 || layout == PixelLayout::RGBA8 || layout == PixelLayout::LA16 ||
         layout == PixelLayout::RGBA16 || layout == PixelLayout::RGBA32F;
}

// Grey has one channel, or two with alpha; colour starts at three.
constexpr bool is_grey(PixelLayout layout) { return channel_count(layout) <= 2; }

std::string_view layout_name(PixelLayout layout);

}  // namespace engine
