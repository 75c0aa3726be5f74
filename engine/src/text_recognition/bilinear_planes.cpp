#include "text_recognition/bilinear_planes.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "image/resample.h"

namespace engine {
namespace {

constexpr uint32_t kChannels = 3;

// The resampler's Triangle weights, so the results match it bit for bit (the tests compare the two); a
// kept size is one tap of weight 1, as the resampler copies it.
ResampleTaps triangle_taps(uint32_t in_size, uint32_t out_size) {
  if (in_size != out_size) return compute_resample_taps(in_size, out_size, ResampleFilter::Triangle);
  ResampleTaps taps;
  taps.first.resize(out_size);
  taps.offset.resize(size_t{out_size} + 1);
  for (uint32_t i = 0; i < out_size; ++i) {
    taps.first[i] = i;
    taps.offset[i] = i;
  }
  taps.offset[out_size] = out_size;
  taps.weights.assign(out_size, 1.0f);
  return taps;
}

// Round half away from zero into 0..255, as the resampler stores bytes (NaN gives 0); branch-free, since
// this runs for every sample. v − trunc(v) is exact below 256.
uint8_t to_byte(float v) {
  const float bounded = std::min(v > 0.0f ? v : 0.0f, 255.0f);
  const auto whole = static_cast<uint32_t>(bounded);
  return static_cast<uint8_t>(whole + (bounded - static_cast<float>(whole) >= 0.5f ? 1u : 0u));
}

}  // namespace

std::vector<float> bilinear_planes(const OcrImage& image, uint32_t width, uint32_t height,
                                   const PlaneMapping& mapping) {
  if (image.pixels.size() != size_t{image.width} * image.height * kChannels) {
    throw std::invalid_argument(fmt::format("bilinear_planes: {} samples for {}x{} RGB", image.pixels.size(),
                                            image.width, image.height));
  }
  if (width == 0 || height == 0 || image.width == 0 || image.height == 0) return {};
  const ResampleTaps rows = triangle_taps(image.height, height);
  const ResampleTaps columns = triangle_taps(image.width, width);
  std::array<std::array<float, 256>, kChannels> values{};
  for (size_t c = 0; c < kChannels; ++c) {
    for (size_t v = 0; v < 256; ++v) values[c][v] = static_cast<float>(v) * mapping.scale[c] + mapping.offset[c];
  }
  const size_t row_len = size_t{image.width} * kChannels;
  const size_t plane = size_t{width} * height;
  std::vector<float> tensor(plane * kChannels);
  tbb::parallel_for(tbb::blocked_range<uint32_t>(0, height), [&](const tbb::blocked_range<uint32_t>& range) {
    std::vector<float> blended(row_len);
    for (uint32_t y = range.begin(); y != range.end(); ++y) {
      // Vertical pass first, summed in tap order from 0 like the resampler.
      std::fill(blended.begin(), blended.end(), 0.0f);
      for (uint32_t k = rows.offset[y]; k < rows.offset[y + 1]; ++k) {
        const float weight = rows.weights[k];
        const uint8_t* src = image.pixels.data() + size_t{rows.first[y] + (k - rows.offset[y])} * row_len;
        for (size_t i = 0; i < row_len; ++i) blended[i] += weight * static_cast<float>(src[i]);
      }
      std::array<float*, kChannels> out{};
      for (size_t c = 0; c < kChannels; ++c) out[c] = tensor.data() + c * plane + size_t{y} * width;
      for (uint32_t x = 0; x < width; ++x) {
        std::array<float, kChannels> sum{};
        for (uint32_t k = columns.offset[x]; k < columns.offset[x + 1]; ++k) {
          const float weight = columns.weights[k];
          const float* src = blended.data() + size_t{columns.first[x] + (k - columns.offset[x])} * kChannels;
          for (uint32_t c = 0; c < kChannels; ++c) sum[c] += weight * src[c];
        }
        for (size_t c = 0; c < kChannels; ++c) {
          const uint32_t source = mapping.source_channel[c];
          out[c][x] = values[c][to_byte(sum[source])];
        }
      }
    }
  });
  return tensor;
}

}  // namespace engine
