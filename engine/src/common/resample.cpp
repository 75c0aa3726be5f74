/*
 * Resizes interleaved 8-bit, 16-bit and float samples with a separable filter: a vertical pass,
 * then a horizontal one, both weighted by the tables from compute_resample_taps. Values stay in
 * float between the passes and are converted once, at the end, by to_sample. Both passes split the
 * output rows among TBB tasks, and a task writes only its own rows, so no lock is needed. A sample
 * count that does not match the dimensions throws std::invalid_argument.
 */
#include "common/resample.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

namespace engine {
namespace {

float sinc(float x) {
  // The formula would be 0/0 here and put a NaN into the weights; 1 is its limit.
  if (x == 0.0f) return 1.0f;
  const float a = x * std::numbers::pi_v<float>;
  return std::sin(a) / a;
}

float kernel(ResampleFilter filter, float x) {
  const float ax = std::fabs(x);
  switch (filter) {
    // On reduction the stretched box averages instead of picking one pixel: going from 4 to 2,
    // each output takes two inputs at weight 0.5.
    case ResampleFilter::Nearest:
      // Half-open, so a sample centre exactly between two pixels takes one of them.
      return (x >= -0.5f && x < 0.5f) ? 1.0f : 0.0f;
    case ResampleFilter::Triangle:
      return ax < 1.0f ? 1.0f - ax : 0.0f;
    case ResampleFilter::CatmullRom:
      if (ax < 1.0f) return (1.5f * ax - 2.5f) * ax * ax + 1.0f;
      // This outer piece is negative between 1 and 2, for example -0.0625 at 1.5. Results can
      // therefore overshoot the input range, which is why to_sample has to clamp.
      if (ax < 2.0f) return ((-0.5f * ax + 2.5f) * ax - 4.0f) * ax + 2.0f;
      return 0.0f;
    case ResampleFilter::Lanczos3:
      return ax < 3.0f ? sinc(x) * sinc(x / 3.0f) : 0.0f;
  }
  return 0.0f;
}

// Half the filter's width in input pixels, before any stretching. It must agree with the cut-offs
// in kernel(): a smaller value would drop inputs that still have weight.
float support_of(ResampleFilter filter) {
  switch (filter) {
    case ResampleFilter::Nearest: return 0.5f;
    case ResampleFilter::Triangle: return 1.0f;
    case ResampleFilter::CatmullRom: return 2.0f;
    case ResampleFilter::Lanczos3: return 3.0f;
  }
  return 1.0f;
}


template <class T>
T to_sample(float v) {
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else {
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(v > 0.0f)) return 0;
    constexpr float top = static_cast<float>(std::numeric_limits<T>::max());
    // The upper bound is tested before the cast, because converting an out-of-range float to an
    // integer is undefined. Halves round up here: 127.5 becomes 128.
    return v >= top ? std::numeric_limits<T>::max() : static_cast<T>(std::round(v));
  }
}

// Vertical pass: in (w × h) to float rows (w × new_h).
template <class T>
std::vector<float> resample_columns(std::span<const T> in, uint32_t w, uint32_t h, uint32_t channels, uint32_t new_h,
                                    ResampleFilter filter) {
  const size_t row_len = size_t{w} * channels;
  // Starts at zero, which the += in the weighted loop relies on.
  std::vector<float> out(row_len * new_h);
  if (new_h == h) {
    std::transform(in.begin(), in.end(), out.begin(), [](T v) { return static_cast<float>(v); });
    return out;
  }
  const ResampleTaps taps = compute_resample_taps(h, new_h, filter);
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, new_h), [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t y = rows.begin(); y != rows.end(); ++y) {
      float* dst = out.data() + y * row_len;
      // The weights of output y lie in [offset[y], offset[y + 1]), and the first of them belongs
      // to input row first[y]. Going through whole rows keeps the memory access sequential.
      for (uint32_t k = taps.offset[y]; k < taps.offset[y + 1]; ++k) {
        const float weight = taps.weights[k];
        const T* src = in.data() + (taps.first[y] + (k - taps.offset[y])) * row_len;
        for (size_t i = 0; i < row_len; ++i) dst[i] += weight * static_cast<float>(src[i]);
      }
    }
  });
  return out;
}

// Horizontal pass: float rows (w × rows) to samples (new_w × rows).
template <class T>
std::vector<T> resample_rows(const std::vector<float>& in, uint32_t w, uint32_t rows, uint32_t channels,
                             uint32_t new_w, ResampleFilter filter) {
  std::vector<T> out(size_t{new_w} * rows * channels);
  if (new_w == w) {
    std::transform(in.begin(), in.end(), out.begin(), [](float v) { return to_sample<T>(v); });
    return out;
  }
  const ResampleTaps taps = compute_resample_taps(w, new_w, filter);
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, rows), [&](const tbb::blocked_range<uint32_t>& range) {
    // One accumulator per task, reused for its pixels; sharing it between tasks would be a data
    // race.
    std::vector<float> sum(channels);
    for (uint32_t y = range.begin(); y != range.end(); ++y) {
      const float* src_row = in.data() + size_t{y} * w * channels;
      T* dst_row = out.data() + size_t{y} * new_w * channels;
      for (uint32_t x = 0; x < new_w; ++x) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (uint32_t k = taps.offset[x]; k < taps.offset[x + 1]; ++k) {
          const float weight = taps.weights[k];
          const float* src = src_row + size_t{taps.first[x] + (k - taps.offset[x])} * channels;
          for (uint32_t c = 0; c < channels; ++c) sum[c] += weight * src[c];
        }
        for (uint32_t c = 0; c < channels; ++c) dst_row[size_t{x} * channels + c] = to_sample<T>(sum[c]);
      }
    }
  });
  return out;
}

template <class T>
std::vector<T> resample(std::span<const T> samples, uint32_t width, uint32_t height, uint32_t channels,
                        uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  // Widening the first factor makes the product 64-bit on 64-bit platforms, so large dimensions do
  // not wrap and pass the check by accident.
  if (size_t{width} * height * channels != samples.size()) {
    throw std::invalid_argument(fmt::format("resample: {} samples for {}x{}x{}", samples.size(), width, height, channels));
  }
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0 || channels == 0) return {};
  // An unchanged size returns an exact copy and skips both passes.
  if (new_width == width && new_height == height) return std::vector<T>(samples.begin(), samples.end());
  const std::vector<float> columns = resample_columns(samples, width, height, channels, new_height, filter);
  return resample_rows<T>(columns, width, new_height, channels, new_width, filter);
}

}  // namespace

ResampleTaps compute_resample_taps(uint32_t in_size, uint32_t out_size, ResampleFilter filter) {
  // Input pixels per output pixel. For 4 to 2 with Triangle the ratio is 2 and the support 2:
  // output 0 has its centre at 1.0 and covers inputs 0 to 2, with raw weights 0.75, 0.75 and 0.25.
  const float ratio = static_cast<float>(in_size) / static_cast<float>(out_size);
  // On reduction the filter is stretched so every input pixel contributes.
  const float filter_scale = std::max(ratio, 1.0f);
  const float support = support_of(filter) * filter_scale;
  ResampleTaps taps;
  taps.first.resize(out_size);
  taps.offset.resize(size_t{out_size} + 1);
  for (uint32_t i = 0; i < out_size; ++i) {
    const float centre = (static_cast<float>(i) + 0.5f) * ratio;
    // The window is cut off at the image borders, so the passes need no bounds checks of their
    // own.
    const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(std::floor(centre - support)));
    const int64_t right = std::min<int64_t>(in_size, static_cast<int64_t>(std::ceil(centre + support)));
    const size_t start = taps.weights.size();
    float sum = 0.0f;
    for (int64_t j = left; j < right; ++j) {
      const float w = kernel(filter, (static_cast<float>(j) + 0.5f - centre) / filter_scale);
      taps.weights.push_back(w);
      sum += w;
    }
    if (sum == 0.0f) {
      // No input under the filter (can only happen at the very edge): take the nearest input.
      const int64_t nearest = std::clamp<int64_t>(static_cast<int64_t>(centre), left, std::max(left, right - 1));
      taps.weights.resize(start);
      for (int64_t j = left; j < right; ++j) taps.weights.push_back(j == nearest ? 1.0f : 0.0f);
      sum = 1.0f;
    }
    // Makes the weights add up to 1, so a flat area keeps its value even where the border cut the
    // window. The raw weights 0.75, 0.75 and 0.25 add up to 1.75 and become about 0.429, 0.429 and
    // 0.143.
    for (size_t k = start; k < taps.weights.size(); ++k) taps.weights[k] /= sum;
    taps.first[i] = static_cast<uint32_t>(left);
    taps.offset[i] = static_cast<uint32_t>(start);
  }
  // The extra last entry closes the final output's range, so offset[i + 1] is valid for it too.
  taps.offset[out_size] = static_cast<uint32_t>(taps.weights.size());
  return taps;
}

std::vector<uint8_t> resample_u8(std::span<const uint8_t> samples, uint32_t width, uint32_t height, uint32_t channels,
                                 uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return resample(samples, width, height, channels, new_width, new_height, filter);
}

std::vector<uint16_t> resample_u16(std::span<const uint16_t> samples, uint32_t width, uint32_t height,
                                   uint32_t channels, uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return resample(samples, width, height, channels, new_width, new_height, filter);
}

std::vector<float> resample_f32(std::span<const float> samples, uint32_t width, uint32_t height, uint32_t channels,
                                uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return resample(samples, width, height, channels, new_width, new_height, filter);
}

std::vector<float> resample_u8_to_f32(std::span<const uint8_t> samples, uint32_t width, uint32_t height,
                                      uint32_t channels, uint32_t new_width, uint32_t new_height,
                                      ResampleFilter filter) {
  if (size_t{width} * height * channels != samples.size()) {
    throw std::invalid_argument(fmt::format("resample: {} samples for {}x{}x{}", samples.size(), width, height, channels));
  }
  if (new_width == 0 || new_height == 0 || width == 0 || height == 0 || channels == 0) return {};
  // There is no shortcut for an unchanged size, as the samples must become float anyway; the
  // passes then just convert. Results keep the 0 to 255 scale without rounding or clamping, and a
  // filter with negative weights can take them outside it.
  const std::vector<float> columns = resample_columns(samples, width, height, channels, new_height, filter);
  return resample_rows<float>(columns, width, new_height, channels, new_width, filter);
}

DecodedImage resize_image(const DecodedImage& image, uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  // The requested size is stored before resampling, so a zero side yields an image with that size
  // and no samples.
  DecodedImage out{new_width, new_height, image.layout, {}};
  std::visit([&](const auto& samples) {
    using T = typename std::decay_t<decltype(samples)>::value_type;
    out.pixels = resample(std::span<const T>(samples), image.width, image.height, image.channels(), new_width,
                          new_height, filter);
  }, image.pixels);
  return out;
}

Rgb8Image resize_rgb8(const Rgb8Image& image, uint32_t new_width, uint32_t new_height, ResampleFilter filter) {
  return Rgb8Image{new_width, new_height,
                   resample_u8(image.pixels, image.width, image.height, 3, new_width, new_height, filter)};
}

}  // namespace engine
