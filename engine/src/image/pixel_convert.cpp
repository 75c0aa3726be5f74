/*
 * Converts pixels between layouts in one pass over the image. convert_layout selects the target
 * sample type at run time, convert_to allocates the output and visits the source vector to find
 * its type, and convert_pixels then runs as a template for that pair of types. Samples are brought
 * to the target type first and mixed to grey afterwards, so luma works in the target's range.
 */
#include "image/pixel_convert.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace engine {
namespace {

// Full scale of a sample type: 255, 65535, or 1 for float.
template <class T>
constexpr float max_value() {
  if constexpr (std::is_same_v<T, float>) {
    return 1.0f;
  } else {
    return static_cast<float>(std::numeric_limits<T>::max());
  }
}

// A float in 0..max_value<D>() to the target sample, rounded and clamped; NaN gives 0.
template <class D>
D from_scaled_float(float v) {
  if constexpr (std::is_same_v<D, float>) {
    return v;
  } else {
    // Written as a negation so that NaN, which fails every comparison, ends here with zero and
    // negative values; casting NaN to an integer is undefined.
    if (!(v > 0.0f)) return 0;
    const float top = max_value<D>();
    // Clamping comes before the cast, since a float beyond the integer's range must not be cast.
    // Below the top, adding 0.5 rounds: 127.5 becomes 128 and 127.4 becomes 127.
    if (v >= top) return static_cast<D>(top);
    return static_cast<D>(v + 0.5f);
  }
}

template <class S, class D>
D convert_sample(S v) {
  if constexpr (std::is_same_v<S, D>) {
    return v;
  } else if constexpr (std::is_same_v<S, uint8_t> && std::is_same_v<D, uint16_t>) {
    // 257 is 65535 / 255, so both ends of the range map exactly: 0 stays 0 and 255 becomes 65535.
    return static_cast<uint16_t>(v * 257);
  } else if constexpr (std::is_same_v<S, uint16_t> && std::is_same_v<D, uint8_t>) {
    // Adding 128, half of 257 rounded down, makes the division round to nearest: 32896 gives 33024
    // / 257 = 128, and 65535 gives 255.
    return static_cast<uint8_t>((v + 128u) / 257u);
  } else if constexpr (std::is_same_v<D, float>) {
    return static_cast<float>(v) / max_value<S>();
  } else {
    // float source: clamp to 0..1, then scale.
    return from_scaled_float<D>(v * max_value<D>());
  }
}

template <class D>
D luma(D r, D g, D b) {
  // The weights add up to 1, so equal channels keep their value. Pure 8-bit red gives 0.2126 × 255
  // = 54.2, stored as 54.
  const float y = 0.2126f * static_cast<float>(r) + 0.7152f * static_cast<float>(g) + 0.0722f * static_cast<float>(b);
  return from_scaled_float<D>(y);
}

template <class S, class D>
void convert_pixels(const std::vector<S>& src, PixelLayout from, std::vector<D>& dst, PixelLayout to, size_t count) {
  const uint32_t src_channels = channel_count(from);
  const uint32_t dst_channels = channel_count(to);
  const bool src_grey = is_grey(from);
  const bool dst_grey = is_grey(to);
  const bool src_alpha = has_alpha(from);
  const bool dst_alpha = has_alpha(to);
  const D opaque = from_scaled_float<D>(max_value<D>());
  for (size_t i = 0; i < count; ++i) {
    const S* in = src.data() + i * src_channels;
    D* out = dst.data() + i * dst_channels;
    const D c0 = convert_sample<S, D>(in[0]);
    if (dst_grey) {
      out[0] = src_grey ? c0 : luma<D>(c0, convert_sample<S, D>(in[1]), convert_sample<S, D>(in[2]));
    } else if (src_grey) {
      out[0] = out[1] = out[2] = c0;
    } else {
      out[0] = c0;
      out[1] = convert_sample<S, D>(in[1]);
      out[2] = convert_sample<S, D>(in[2]);
    }
    // Alpha is the last channel in grey-alpha and RGBA alike, so counting from the end serves both
    // on either side.
    if (dst_alpha) out[dst_channels - 1] = src_alpha ? convert_sample<S, D>(in[src_channels - 1]) : opaque;
  }
}

template <class D>
DecodedImage convert_to(const DecodedImage& image, PixelLayout target) {
  std::vector<D> out(size_t{image.width} * image.height * channel_count(target));
  const size_t count = size_t{image.width} * image.height;
  std::visit([&](const auto& src) { convert_pixels(src, image.layout, out, target, count); }, image.pixels);
  return DecodedImage{image.width, image.height, target, std::move(out)};
}

}  // namespace

DecodedImage convert_layout(const DecodedImage& image, PixelLayout target) {
  if (image.layout == target) return image;
  switch (sample_type(target)) {
    case SampleType::U8: return convert_to<uint8_t>(image, target);
    case SampleType::U16: return convert_to<uint16_t>(image, target);
    case SampleType::F32: return convert_to<float>(image, target);
  }
  return image;
}

}  // namespace engine
