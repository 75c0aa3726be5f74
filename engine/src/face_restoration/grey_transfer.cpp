#include "face_restoration/grey_transfer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

uint8_t rounded_byte(float v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

ChannelStats rgb_channel_stats(const Rgb8Image& image) {
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  const auto n = static_cast<float>(std::max<size_t>(pixels, 1));
  ChannelStats stats;
  for (size_t c = 0; c < 3; ++c) {
    float sum = 0;
    for (size_t i = 0; i < pixels; ++i) sum += image.pixels[i * 3 + c];
    const float mean = sum / n;
    float squares = 0;
    for (size_t i = 0; i < pixels; ++i) {
      const float d = static_cast<float>(image.pixels[i * 3 + c]) - mean;
      squares += d * d;
    }
    stats.mean[c] = mean;
    stats.deviation[c] = std::sqrt(squares / n + 1e-5f);
  }
  return stats;
}

Rgb8Image grey_colour_transfer(const Rgb8Image& restored, const Rgb8Image& aligned_input) {
  Rgb8Image grey = restored;
  for (size_t i = 0; i + 2 < grey.pixels.size(); i += 3) {
    const uint8_t* p = restored.pixels.data() + i;
    const uint8_t y = rounded_byte(0.2989f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
    grey.pixels[i] = grey.pixels[i + 1] = grey.pixels[i + 2] = y;
  }
  const ChannelStats out = rgb_channel_stats(grey);
  const ChannelStats in = rgb_channel_stats(aligned_input);
  for (size_t i = 0; i < grey.pixels.size(); ++i) {
    const size_t c = i % 3;
    const float v = grey.pixels[i];
    grey.pixels[i] = rounded_byte((v - out.mean[c]) / out.deviation[c] * in.deviation[c] + in.mean[c]);
  }
  return grey;
}

}  // namespace engine
