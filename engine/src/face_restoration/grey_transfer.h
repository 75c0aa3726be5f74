// The grey path of restoration: the restored face turned grey and given the channel statistics of the
// aligned input, so a slight tint of a black-and-white photo (sepia) comes back.
#pragma once

#include <array>

#include "image/rgb8_image.h"

namespace engine {

struct ChannelStats {
  std::array<float, 3> mean{};
  std::array<float, 3> deviation{};  // √(variance + 1e-5): never 0
};

ChannelStats rgb_channel_stats(const Rgb8Image& image);

// Every pixel round(0.2989 R + 0.587 G + 0.114 B) in all channels, then per channel
// round((v − mean_o) / std_o · std_i + mean_i) with the statistics of the grey face and of `aligned_input`.
Rgb8Image grey_colour_transfer(const Rgb8Image& restored, const Rgb8Image& aligned_input);

}  // namespace engine
